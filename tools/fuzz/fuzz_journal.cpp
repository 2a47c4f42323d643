// The journal of received text as start-up finds it after a crash, a full
// disk or a damaged file: the input is the journal file, rewritten per
// input on /dev/shm.  It is attached with a booked position taken from the
// input, or recovered as a journal with a damaged header at a booked
// position and file offset taken from the input.
//
// Input: byte 0 picks the way (even: attach, odd: recover), bytes 1 to 4
// the booked position (all 0xFF: none), bytes 5 to 8 the file offset; the
// rest is the file.
//
// Invariants: the journal is whole afterwards (its header readable, with
// the identity given); a second attach at the position the first one
// reached puts back exactly the same text; the file offset of that
// position holds that text.

#include "fuzz_support.h"

#include "core/foundation/recordbuffer.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

using namespace velmora;
using velmora::fuzz::fail;

namespace {

struct World
{
    fuzz::FuzzHome home{"fuzz_journal"};
    QString path;
};

World &world()
{
    fuzz::fuzzApplication("fuzz_journal");
    static World w;
    if (w.path.isEmpty())
        w.path = w.home.file(QStringLiteral("Primljeno.jnl"));
    return w;
}

qint64 number(const uint8_t *data)
{
    const quint32 n = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
    return n == 0xFFFFFFFFu ? -1 : qint64(n);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = world();
    if (size < 9)
        return 0;
    const bool recover = data[0] & 1;
    const qint64 booked = number(data + 1);
    const qint64 offset = number(data + 5);
    const QByteArray input(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    {
        QFile f(w.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size())
            fail("cannot write the journal");
    }

    const QString identity = RecordBuffer::newJournalIdentity();
    RecordBuffer first;
    const qsizetype pending =
        recover ? first.recoverJournal(w.path, booked, offset, identity) : first.attachJournal(w.path, booked, identity);
    if (pending != first.size())
        fail("the text put back is not the buffer");
    if (pending > input.size())
        fail("more text put back than the file holds");

    const RecordBuffer::JournalFile after = RecordBuffer::inspectJournal(w.path);
    if (after.state != RecordBuffer::JournalFile::Current || after.identity != identity)
        fail("the journal is not whole after it was attached");
    const QByteArray file = fileBytes(w.path);
    const qint64 at = first.fileOffsetOf(first.frontPosition());
    if (at < 0 || at > file.size() || QString::fromUtf8(file.mid(at)) != first.text())
        fail("the file offset of the front does not hold the pending text");

    const QString text = first.text();
    const qint64 front = first.frontPosition();
    first.detachJournal();
    RecordBuffer second;
    second.attachJournal(w.path, front, QString());
    if (second.text() != text)
        fail("a second attach put back other text", second.text().left(200));
    if (second.journalIdentity() != identity)
        fail("the identity changed");
    second.detachJournal();

    for (const QString &aside : QDir(QFileInfo(w.path).absolutePath()).entryList({QStringLiteral("Primljeno-ostecen-*")}))
        QFile::remove(QFileInfo(w.path).absoluteDir().filePath(aside));
    w.home.trimLogs();
    return 0;
}
