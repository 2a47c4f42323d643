/*
 * Holds text received from a connection until it is booked, mirrored in an on-disk journal so a
 * restart can take up the unbooked rest. m_text is the pending text and m_front the UTF-8 byte
 * position of its first character in the stream; consume moves booked text into a bounded
 * m_history. The journal holds a fixed header, the history, the pending text and an optional
 * provisional tail. append adds to its end, and rewriteJournal replaces it whole after m_store
 * records the new front. markConnectionStart marks where a new connection begins, so
 * settleHalfRecord and isResent can drop a cut record and spot resent ones.
 */
#include "core/foundation/recordbuffer.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <unistd.h>

namespace velmora {

namespace {

// Magic, two 20-digit numbers (position of the first pending byte, bytes of
// history before it), the journal's identity (32 hex digits) and a line end,
// a blank between the fields.  A journal of the first version has no
// identity; it is read, and written again in the current version.
const QByteArray kMagic("VELMORA-JOURNAL 2 ");
// Same 18-byte length as kMagic, so both header layouts start their numbers at one offset.
const QByteArray kMagicFirst("VELMORA-JOURNAL 1 ");
constexpr qsizetype kIdentitySize = 32;
constexpr qsizetype kHeaderSizeFirst = 18 + 20 + 1 + 20 + 1;
// The current layout is 93 bytes with 60 before the identity; the first version ends after the
// second number, at 60 bytes.
constexpr qsizetype kHeaderSize = 18 + 20 + 1 + 20 + 1 + kIdentitySize + 1;
// Records of the previous connection compared with a new one's first.
constexpr qsizetype kPreviousRecords = 64;
const QString kLabel = QStringLiteral("Prijem zapisa");

} // namespace

// Counts the bytes UTF-8 takes without encoding: code units below 0x80 take 1, below 0x800 take 2,
// a valid surrogate pair 4 (its low half is skipped), anything else 3. "Až" gives 1 + 2 = 3.
qint64 RecordBuffer::utf8Length(QStringView text)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

namespace {

// Both numbers are zero-padded to 20 digits so the header keeps one length. That length equals
// kHeaderSize only for a 32-character identity, which rewriteJournal checks by the write size.
QByteArray header(qint64 base, qint64 history, const QString &identity)
{
    return kMagic + QByteArray::number(base).rightJustified(20, '0') + ' ' +
           QByteArray::number(history).rightJustified(20, '0') + ' ' + identity.toLatin1() + '\n';
}

// Only lowercase hex passes, the form newJournalIdentity produces; uppercase digits fail.
bool isIdentity(QByteArrayView text)
{
    if (text.size() != kIdentitySize)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The header of a journal file: its numbers, its identity (empty in the
// first version) and the size of the header; size 0 when the file has no
// readable header.
struct JournalHead
{
    qint64 base = 0;
    qint64 history = 0;
    QString identity;
    qsizetype size = 0;
};

// peek leaves the read position at the start, so the caller must skip head.size itself. The first
// version needs at least 60 peeked bytes and the current one all 93, and either must end its
// header with a line end at the expected place.
JournalHead readHead(QFile &file)
{
    JournalHead head;
    const QByteArray bytes = file.peek(kHeaderSize);
    const bool first = bytes.startsWith(kMagicFirst) && bytes.size() >= kHeaderSizeFirst;
    if (!first && !(bytes.startsWith(kMagic) && bytes.size() == kHeaderSize))
        return head;
    const qsizetype size = first ? kHeaderSizeFirst : kHeaderSize;
    if (bytes.at(size - 1) != '\n')
        return head;
    if (!first) {
        // The identity starts after the magic and the 42 bytes of numbers and blanks.
        const QByteArrayView identity = QByteArrayView(bytes).sliced(kMagic.size() + 42, kIdentitySize);
        if (!isIdentity(identity))
            return head;
        head.identity = QString::fromLatin1(identity);
    }
    head.base = bytes.mid(kMagic.size(), 20).toLongLong();
    head.history = bytes.mid(kMagic.size() + 21, 20).toLongLong();
    head.size = size;
    return head;
}

QString lineBreakName(const QString &terminator)
{
    return terminator == u"\r\n"   ? QStringLiteral("CR LF")
           : terminator == u"\n\r" ? QStringLiteral("LF CR")
           : terminator == u"\r"   ? QStringLiteral("CR")
           : terminator == u"\n"   ? QStringLiteral("LF")
                                   : terminator;
}

// The line break that ends the lines of `run` when it is not `terminator`:
// one that stands there at least three times; empty when none does.
QString otherLineBreak(QStringView run, const QString &terminator)
{
    // Pairs are tried before single characters, so "\r\n" lines are not taken for "\n". A
    // candidate containing the terminator is skipped, since the run lies after the terminator's
    // last occurrence: with terminator "\n" only "\r" is left.
    for (const QString &candidate :
         {QStringLiteral("\r\n"), QStringLiteral("\n\r"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        if (candidate != terminator && !candidate.contains(terminator) && run.count(candidate) >= 3)
            return candidate;
    }
    return QString();
}

// Skips code units 0 to 31, the control characters including CR, LF and tab; a blank (32) is not
// skipped.
qsizetype skipControl(QStringView text, qsizetype from)
{
    while (from < text.size() && text.at(from).unicode() <= 31)
        ++from;
    return from;
}

// Trims controls at both ends but keeps blanks, so "\r\n 12 \r" becomes " 12 "; records are
// compared in this form.
QString withoutControlEdges(const QString &text)
{
    qsizetype start = skipControl(text, 0);
    qsizetype end = text.size();
    while (end > start && text.at(end - 1).unicode() <= 31)
        --end;
    return text.mid(start, end - start);
}

} // namespace

void RecordBuffer::note(const QString &problem, const QString &detail)
{
    UpisiGresku(kLabel, problem, detail);
}

qint64 RecordBuffer::positionAfter(qsizetype count) const
{
    // m_front is a byte position, so the pending characters are measured in UTF-8: with m_front
    // 1000 and text "ž\r\n", count 1 gives 1002.
    return m_front + utf8Length(QStringView(m_text).left(count));
}

void RecordBuffer::append(const QString &text)
{
    if (text.isEmpty())
        return;
    if (hasJournal()) {
        // The provisional tail is cut first so the new bytes follow the pending text in the file,
        // not the tail.
        dropJournalTail();
        writeJournal(text.toUtf8());
    }
    m_text += text;
    // While a half record waits, each append retries settling it; settleHalfRecord returns without
    // change until the new connection's first line is complete.
    if (!m_halfRecord.isEmpty())
        settleHalfRecord();
    capUnterminated();
}

void RecordBuffer::consume(qsizetype count)
{
    count = qBound<qsizetype>(0, count, m_text.size());
    if (count == 0)
        return;
    // Booked text moves into the history as UTF-8, and m_front advances by its byte count, not its
    // character count.
    const QByteArray booked = QStringView(m_text).left(count).toUtf8();
    m_history += booked;
    if (m_history.size() > HistoryBytes)
        m_history.remove(0, m_history.size() - HistoryBytes);
    m_front += booked.size();
    m_text.remove(0, count);
    // The connection boundary is an index into m_text, so it moves down with the removed
    // characters and stays at 0 once they are gone.
    if (m_boundary >= 0)
        m_boundary = qMax<qsizetype>(0, m_boundary - count);
}

void RecordBuffer::replace(const QString &text)
{
    // Equal text would only cost a full journal rewrite.
    if (text == m_text)
        return;
    m_text = text;
    m_boundary = qMin(m_boundary, m_text.size());
    // The file's copy of the pending text no longer matches, so the journal is written whole
    // again.
    rewriteJournal();
}

// ------------------------------------------------------------------ journal

RecordBuffer::JournalFile RecordBuffer::inspectJournal(const QString &path)
{
    JournalFile result;
    QFile file(path);
    // A missing file leaves the result as default-constructed; a file that cannot be opened counts
    // as damaged.
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = JournalFile::Damaged;
        return result;
    }
    const JournalHead head = readHead(file);
    if (head.size > 0) {
        // A readable header without an identity is of the first version.
        result.state = head.identity.isEmpty() ? JournalFile::FirstVersion : JournalFile::Current;
        result.identity = head.identity;
        return result;
    }
    result.state = JournalFile::Damaged;
    // The identity may have outlived the damage, at its place or moved.
    file.seek(0);
    // The search reaches 16 bytes past a current header. A match must not touch further hex
    // digits, so a window cut out of a longer hex run is not taken; positions outside the bytes
    // count as not hex.
    const QByteArray start = file.read(kHeaderSize + 16);
    const auto hex = [&start](qsizetype i) {
        const char c = i >= 0 && i < start.size() ? start.at(i) : ' ';
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    };
    for (qsizetype i = 0; i + kIdentitySize <= start.size(); ++i) {
        if (isIdentity(QByteArrayView(start).sliced(i, kIdentitySize)) && !hex(i - 1) && !hex(i + kIdentitySize)) {
            result.identity = QString::fromLatin1(start.mid(i, kIdentitySize));
            break;
        }
    }
    return result;
}

QString RecordBuffer::readJournalIdentity(const QString &path)
{
    return inspectJournal(path).identity;
}

QString RecordBuffer::newJournalIdentity()
{
    // Id128 gives 32 lowercase hex digits without braces, the form isIdentity accepts.
    return QUuid::createUuid().toString(QUuid::Id128);
}

qsizetype RecordBuffer::attachJournal(const QString &path, qint64 booked, const QString &identity)
{
    // Any earlier journal is let go before the file is read.
    detachJournal();
    QByteArray body;
    qint64 base = 0;
    qint64 historyBytes = 0;
    QString fileIdentity;
    {
        QFile old(path);
        if (old.exists() && old.open(QIODevice::ReadOnly)) {
            const JournalHead head = readHead(old);
            if (head.size > 0) {
                base = head.base;
                historyBytes = head.history;
                fileIdentity = head.identity;
                old.skip(head.size);
                body = old.readAll();
            } else {
                // With an unreadable header, the body stays empty and base and history stay zero,
                // so the buffer starts a fresh file.
                note(QStringLiteral("Dnevnik prijema %1 nije čitljiv; počinje se nov").arg(path));
            }
        }
    }
    // The identity comes from the argument first, then from the file, and is new only when both
    // are empty.
    m_identity = !identity.isEmpty() ? identity : !fileIdentity.isEmpty() ? fileIdentity : newJournalIdentity();
    historyBytes = qBound<qint64>(0, historyBytes, body.size());
    // Where booking stopped, inside the file's body.  A position before the
    // pending part is only possible when the database lost its last commits;
    // then the pending part is all that can be taken again.
    qint64 at = booked < 0 ? historyBytes : historyBytes + (booked - base);
    // Booking that reaches past the file's end means received text was lost; the note gives the
    // missing byte count.
    if (at > body.size())
        note(QStringLiteral("Dnevnik prijema %1 je kraći od dela koji je knjižen: nedostaje %2 bajtova; primljeni "
                            "tekst posle toga nije sačuvan")
                 .arg(path)
                 .arg(at - body.size()));
    // Example: base 5000, history 300 and booked 5200 give at 500 (300 history bytes plus 200
    // booked). Booked 4900 gives 200, raised here to 300, and booked -1 gives 300, so everything
    // past the history is pending.
    at = qBound<qint64>(historyBytes, at, body.size());

    // The history is the last HistoryBytes of the booked bytes, which may include booked text that
    // was pending in the file.
    m_history = body.left(at).right(HistoryBytes);
    const QString pending = QString::fromUtf8(body.mid(at));
    m_front = base + (at - historyBytes);
    // Text received before attaching stays after the journal's pending text.
    m_text = pending + m_text;
    // -1 keeps rewriteJournal from asking m_store to confirm a front the database never recorded.
    m_stored = booked < 0 ? -1 : m_front;
    // Connection state from before the attach no longer matches the buffer and is reset.
    m_boundary = -1;
    m_halfRecord.clear();
    m_resendArmed = false;

    m_journalTail.clear();
    // The journal object must exist before rewriteJournal, which returns at once without it.
    m_journal = std::make_unique<QFile>(path);
    // The file starts again from what is pending: booked text beyond the
    // history is of no more use.
    if (!rewriteJournal())
        note(QStringLiteral("Dnevnik prijema %1 se ne može pisati: %2").arg(path, m_journal->errorString()));
    // The count is of characters taken from the file, not of the whole buffer.
    return pending.size();
}

qsizetype RecordBuffer::recoverJournal(const QString &path, qint64 booked, qint64 offset, const QString &identity)
{
    detachJournal();
    QByteArray bytes;
    {
        QFile damaged(path);
        if (damaged.open(QIODevice::ReadOnly))
            bytes = damaged.readAll();
    }
    // The whole file is kept as it was, whatever is taken from it.
    const QFileInfo info(path);
    const QString aside = info.absoluteDir().filePath(
        QStringLiteral("%1-ostecen-%2.jnl")
            .arg(info.completeBaseName(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QFile copy(aside);
    // NewOnly refuses to overwrite an existing copy; kept is true only when every byte was written
    // and flushed.
    const bool kept = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, AppFolder::OwnerOnlyFile) &&
                      copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();

    // Where the booked text ends in the file, as the database says; the
    // damage to the header changed no offset behind it.
    const bool known = booked >= 0 && offset >= 0 && offset <= bytes.size();
    QString pending;
    // Known needs both a booked position and a file offset inside the file; otherwise nothing of
    // the file is taken again.
    if (known) {
        pending = QString::fromUtf8(bytes.mid(offset));
        const qsizetype firstLine = bytes.indexOf('\n');
        // The history starts after the first line end, the damaged header's, and spans at most
        // HistoryBytes. With offset 400 and the first "\n" at 92, it is bytes 93 to 399 when
        // HistoryBytes is at least 307.
        const qsizetype historyStart = qMax<qsizetype>(offset - HistoryBytes, firstLine < 0 ? offset : firstLine + 1);
        m_history = historyStart < offset ? bytes.mid(historyStart, offset - historyStart) : QByteArray();
        m_front = booked;
    } else {
        m_history.clear();
        // Without a known position nothing is pending from the file, and the stream position
        // restarts at 0.
        m_front = 0;
    }
    m_text = pending + m_text;
    m_stored = known ? booked : -1;
    m_boundary = -1;
    m_halfRecord.clear();
    m_resendArmed = false;
    m_identity = identity.isEmpty() ? newJournalIdentity() : identity;
    m_journalTail.clear();
    m_journal = std::make_unique<QFile>(path);
    // The file layout is set here too, so fileOffsetOf has a base even when the rewrite below
    // fails.
    m_fileBase = m_front;
    m_fileHistory = m_history.size();

    const QString where = kept ? aside : QStringLiteral("(kopija nije upisana: %1)").arg(copy.errorString());
    if (known)
        note(QStringLiteral("Dnevnik prijema %1 ima oštećeno zaglavlje: od %2 bajtova %3 neknjiženih se knjiži sada, "
                            "%4 knjiženih se ne knjiži ponovo; ceo dnevnik je sačuvan u %5")
                 .arg(path)
                 .arg(bytes.size())
                 .arg(bytes.size() - offset)
                 .arg(offset)
                 .arg(where));
    else
        note(QStringLiteral("Dnevnik prijema %1 ima oštećeno zaglavlje, a baza ne zna dokle je knjižen: njegovih %2 "
                            "bajtova se ne knjiži i sačuvani su u %3")
                 .arg(path)
                 .arg(bytes.size())
                 .arg(where));
    if (!rewriteJournal())
        note(QStringLiteral("Dnevnik prijema %1 se ne može pisati: %2").arg(path, m_journal->errorString()));
    return pending.size();
}

void RecordBuffer::detachJournal()
{
    // A journalled tail stays in the file: the next start takes it up.
    m_journalTail.clear();
    m_journal.reset();
    // Clearing the broken flag lets a later attach start writing normally.
    m_journalBroken = false;
}

void RecordBuffer::writeJournal(const QByteArray &bytes)
{
    if (m_journalBroken)
        return; // the next rewrite puts the whole pending text back
    // A short write marks the journal broken. Further appends are then skipped until a rewrite
    // succeeds, and the error is noted once per break.
    if (m_journal->write(bytes) == bytes.size())
        return;
    m_journalBroken = true;
    note(QStringLiteral("Upis u dnevnik prijema nije uspeo: %1").arg(m_journal->errorString()));
}

void RecordBuffer::setJournalTail(const QString &tail)
{
    const QByteArray bytes = tail.toUtf8();
    if (!hasJournal() || bytes == m_journalTail)
        return;
    dropJournalTail();
    writeJournal(bytes);
    // The tail is remembered only when written, so dropJournalTail never cuts bytes that are not
    // in the file.
    if (!m_journalBroken)
        m_journalTail = bytes;
}

void RecordBuffer::dropJournalTail()
{
    if (m_journalTail.isEmpty())
        return;
    // Truncation assumes the tail is the file's last bytes, because append and setJournalTail drop
    // it before writing anything else. A broken journal is not truncated, since the next rewrite
    // writes no tail.
    if (!m_journalBroken && !m_journal->resize(m_journal->size() - m_journalTail.size())) {
        m_journalBroken = true;
        note(QStringLiteral("Upis u dnevnik prijema nije uspeo: %1").arg(m_journal->errorString()));
    }
    m_journalTail.clear();
}

void RecordBuffer::syncJournal()
{
    // The journal is opened unbuffered, so each write is already with the system; this pushes it
    // on to the disk.
    if (hasJournal() && !m_journalBroken)
        ::fdatasync(m_journal->handle());
}

void RecordBuffer::maintainJournal()
{
    if (!m_journal)
        return;
    // A broken or closed journal is always rebuilt; a large file is rebuilt only while the pending
    // text is shorter than MaxUnterminated.
    if (m_journalBroken || !m_journal->isOpen() ||
        (m_journal->size() > RewriteAbove && m_text.size() < MaxUnterminated))
        rewriteJournal();
}

bool RecordBuffer::rewriteJournal()
{
    if (!m_journal)
        return true;
    const QString path = m_journal->fileName();
    // The new file starts at the front of the buffer: the database must
    // say that everything before it is booked.
    if (m_stored != m_front && m_stored >= 0) {
        // The database is asked only when it has a known position different from the front. If it
        // refuses, the old file stays as it is and open, and the journal is marked broken.
        if (!m_store || !m_store(m_front, kHeaderSize + m_history.size())) {
            m_journalBroken = true;
            return false;
        }
    }
    m_stored = m_front;
    if (hasJournal())
        m_journal->close();

    // QSaveFile writes a temporary file and renames it over the journal on commit, so a failure
    // leaves the old journal whole.
    QSaveFile file(path);
    const QByteArray pending = m_text.toUtf8();
    bool ok = file.open(QIODevice::WriteOnly);
    // The header write fails the whole rewrite unless it is exactly kHeaderSize bytes, which needs
    // a 32-character identity.
    ok = ok && file.write(header(m_front, m_history.size(), m_identity)) == kHeaderSize;
    ok = ok && file.write(m_history) == m_history.size();
    ok = ok && file.write(pending) == pending.size();
    ok = ok && file.write(m_journalTail) == m_journalTail.size();
    // The data is forced to disk before commit renames the file; syncFolderOf follows only a
    // successful commit.
    ok = ok && file.flush() && ::fdatasync(file.handle()) == 0;
    ok = ok && file.commit();
    if (!ok)
        file.cancelWriting();
    else
        syncFolderOf(path);
    m_journal->setFileName(path);
    // The journal is reopened for appending even after a failed rewrite, on whichever file is then
    // at the path.
    if (!m_journal->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_journalBroken = true;
        return false;
    }
    if (!ok) {
        // A failure is noted only on the first break, not on each retry.
        if (!m_journalBroken)
            note(QStringLiteral("Dnevnik prijema se ne može obnoviti: %1").arg(file.errorString()));
        m_journalBroken = true;
        return false;
    }
    if (m_journalBroken)
        note(QStringLiteral("Dnevnik prijema se ponovo piše"));
    m_journalBroken = false;
    // The layout fileOffsetOf uses changes only with a successful rewrite; appends add to the end
    // and leave it valid.
    m_fileBase = m_front;
    m_fileHistory = m_history.size();
    return true;
}

qint64 RecordBuffer::fileOffsetOf(qint64 position) const
{
    // Example: after a rewrite with base 5000 and 300 history bytes, position 5200 lies at 93 +
    // 300 + 200 = 593.
    return kHeaderSize + m_fileHistory + (position - m_fileBase);
}

// ------------------------------------------------------------ unterminated

void RecordBuffer::capUnterminated()
{
    QString terminator = runContext().RecordTerminator;
    // An empty setting means CR LF; a changed terminator lets its warning be given again.
    if (terminator.isEmpty())
        terminator = QStringLiteral("\r\n");
    if (terminator != m_terminatorSeen) {
        m_terminatorSeen = terminator;
        m_warnedNoTerminator = false;
    }
    const qsizetype last = m_text.lastIndexOf(terminator);
    // The run is the text after the last terminator, or the whole text when there is none.
    const qsizetype runStart = last < 0 ? 0 : last + terminator.size();
    const qsizetype run = m_text.size() - runStart;
    if (last >= 0) {
        m_warnedNoTerminator = false;
        // A terminator ends the run: the drop total is reported once and the warning re-armed.
        if (m_droppedInRun > 0)
            note(QStringLiteral("Završetak zapisa je ponovo stigao; ukupno odbačeno %1 znakova bez završetka zapisa")
                     .arg(m_droppedInRun));
        m_droppedInRun = 0;
    }
    // Records that end in another line break are seen after a few of them,
    // not only once a long run has piled up.
    const QString other = run > 256 ? otherLineBreak(QStringView(m_text).mid(runStart), terminator) : QString();
    // The other-break search runs only past 256 characters. Either a run over 65536 characters or
    // another break warns, once per run.
    if ((run > 64 * 1024 || !other.isEmpty()) && !m_warnedNoTerminator) {
        m_warnedNoTerminator = true;
        QString text = QStringLiteral("Primljeno je %1 znakova bez završetka zapisa (%2); proverite podešavanje "
                                      "završetka zapisa")
                           .arg(run)
                           .arg(lineBreakName(terminator));
        if (!other.isEmpty())
            text += QStringLiteral(": zapisi se završavaju sa %1").arg(lineBreakName(other));
        note(text);
    }
    if (run <= MaxUnterminated)
        return;
    // Keep the newest half: dropping a little on every read would rewrite
    // the journal every time.
    const qsizetype drop = run - MaxUnterminated / 2;
    // With a run of MaxUnterminated + 10 characters, MaxUnterminated / 2 + 10 are dropped and the
    // newest MaxUnterminated / 2 kept. The note comes once per run and carries the first 80
    // characters dropped.
    if (m_droppedInRun == 0)
        note(QStringLiteral("Odbačeno %1 znakova bez završetka zapisa; dok završetak ne stigne, odbacuje se "
                            "i dalje sve osim poslednjih %2")
                 .arg(drop)
                 .arg(MaxUnterminated / 2),
             QStringView(m_text).mid(runStart, 80).toString());
    m_droppedInRun += drop;
    if (runStart == 0) {
        // When the run is the whole buffer, its start is consumed like booked text so m_front
        // moves past it. The database is then told the new front and its file offset.
        consume(drop);
        // Nothing of it was booked, so it is no history either.
        m_history.clear();
        if (m_store && m_store(m_front, fileOffsetOf(m_front)))
            m_stored = m_front;
        maintainJournal();
    } else {
        // A run after complete records is cut out in place, which rewrites the journal.
        QString kept = m_text;
        kept.remove(runStart, drop);
        replace(kept);
    }
}

// -------------------------------------------------------------- connections

void RecordBuffer::markConnectionStart(const QString &terminator)
{
    const QString term = terminator.isEmpty() ? QStringLiteral("\r\n") : terminator;
    const qsizetype last = m_text.lastIndexOf(term);
    const QString half = m_text.mid(last < 0 ? 0 : last + term.size());
    // A half that is only control characters is no half record.
    m_halfRecord = withoutControlEdges(half).isEmpty() ? QString() : half;
    // Everything appended from now on belongs to the new connection; the earlier records for
    // resend matching are gathered at the first isResent call.
    m_boundary = m_text.size();
    m_resendArmed = true;
    m_resendStarted = false;
    m_previous.clear();
    m_nextPrevious = -1;
}

void RecordBuffer::settleHalfRecord()
{
    const QString fresh = m_text.mid(m_boundary);
    const QString half = withoutControlEdges(m_halfRecord);
    const QString term = m_terminatorSeen.isEmpty() ? QStringLiteral("\r\n") : m_terminatorSeen;
    const qsizetype lineStart = skipControl(fresh, 0);
    const qsizetype lineEnd = fresh.indexOf(term, lineStart);
    // A line that never ends is judged once the new text reaches MaxUnterminated.
    if (lineEnd < 0 && fresh.size() < MaxUnterminated)
        return; // the new connection's first line is not complete yet
    const QString firstLine = fresh.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
    // Records of one exchange all have one length: the last whole record
    // before the half one tells it.
    qsizetype typical = 0;
    {
        // The typical length comes from the last non-blank line before the half record, searched
        // in up to 4096 history bytes and 4096 pending characters.
        const QString before = QString::fromUtf8(m_history.right(4096)) +
                               QStringView(m_text).left(m_boundary - m_halfRecord.size()).right(4096).toString();
        const QStringList lines = before.split(term, Qt::SkipEmptyParts);
        for (qsizetype i = lines.size() - 1; i >= 0 && typical == 0; --i)
            typical = withoutControlEdges(lines.at(i)).size();
    }
    // Example: with typical length 40, a half of 15 characters and a first line of 25 join as one
    // record. A first line that starts with the half is the record sent again whole.
    bool resent = firstLine.startsWith(half);
    if (!resent && !(typical > 0 && half.size() + firstLine.size() == typical)) {
        // Not a continuation of the right length: the whole record may come
        // after a prompt of the new session.
        for (qsizetype at = fresh.indexOf(half, lineEnd); at > 0 && !resent; at = fresh.indexOf(half, at + 1))
            resent = fresh.at(at - 1).unicode() <= 31;
    }
    const qsizetype halfStart = m_boundary - m_halfRecord.size();
    const QString dropped = m_halfRecord;
    // The half is forgotten either way, so append does not settle it again.
    m_halfRecord.clear();
    if (!resent)
        return; // the exchange goes on where it stopped: the halves join
    note(QStringLiteral("Nepotpun zapis pre prekida veze je odbačen; centrala ga je ponovo poslala celog"), dropped);
    if (halfStart == 0) {
        // A half at the buffer's start is consumed and then taken out of the history, since it was
        // never booked; the database is told the new front.
        consume(dropped.size());
        m_history.chop(qMin<qsizetype>(m_history.size(), dropped.toUtf8().size()));
        if (m_store && m_store(m_front, fileOffsetOf(m_front)))
            m_stored = m_front;
    } else {
        QString kept = m_text;
        kept.remove(halfStart, dropped.size());
        // The boundary moves back by the removed half, so it still marks the new connection's
        // first character.
        m_boundary = halfStart;
        replace(kept);
    }
}

bool RecordBuffer::isResent(qsizetype position, const QString &record, const QString &terminator)
{
    // Only records of the new connection are checked, and only until matching stops.
    if (!m_resendArmed || m_boundary < 0 || position < m_boundary)
        return false;
    const QString key = withoutControlEdges(record);
    if (key.isEmpty())
        return false;
    if (!m_resendStarted) {
        // The earlier records are gathered once: up to 64 non-blank records from the history and
        // from up to HistoryBytes pending characters before the boundary.
        m_resendStarted = true;
        const QString term = terminator.isEmpty() ? QStringLiteral("\r\n") : terminator;
        const QString before =
            QString::fromUtf8(m_history) + QStringView(m_text).left(m_boundary).right(HistoryBytes).toString();
        QStringList records;
        for (const QString &r : before.split(term)) {
            const QString k = withoutControlEdges(r);
            if (!k.isEmpty())
                records << k;
        }
        m_previous = records.mid(qMax<qsizetype>(0, records.size() - kPreviousRecords));
        // The text was split at the end too: an unfinished last piece is no
        // booked record.
        if (!before.endsWith(term) && !m_previous.isEmpty())
            m_previous.removeLast();
    }
    bool match = false;
    // The first record may match any earlier record, and each later one must match the next in
    // order. Example: with earlier A, B, C and new B, C, D, B matches at 1 and C at 2, which
    // exhausts the list, so D is not checked and counts as new.
    if (m_nextPrevious < 0) {
        const qsizetype j = m_previous.indexOf(key);
        match = j >= 0;
        m_nextPrevious = j + 1;
    } else if (m_nextPrevious < m_previous.size() && m_previous.at(m_nextPrevious) == key) {
        match = true;
        ++m_nextPrevious;
    }
    // A first miss or the end of the list disarms the check for this connection.
    if (!match || m_nextPrevious >= m_previous.size())
        m_resendArmed = false;
    return match;
}

} // namespace velmora
