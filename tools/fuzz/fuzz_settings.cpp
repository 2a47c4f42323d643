// The settings file store: the input is the file, rewritten per input on
// /dev/shm.  Every section and key the file names is read; one key is then
// written and must read back as written, and no other key may change.
//
// Input: byte 0 picks the key to write (one of those in the file, or a fixed
// one), byte 1 the length of the value, whose letters come from the last
// bytes of the input; the rest is the file.

#include "fuzz_support.h"

#include "core/foundation/keappini.h"
#include "core/foundation/textcodec.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <utility>

using namespace velmora;
using velmora::fuzz::fail;

namespace {

struct World
{
    fuzz::FuzzHome home{"fuzz_settings"};
    KEAppIni ini;
    QString path;
};

World &world()
{
    fuzz::fuzzApplication("fuzz_settings");
    static World w;
    if (w.path.isEmpty()) {
        w.path = w.home.file(QStringLiteral("fuzz.ini"));
        w.ini.setAppIniFileName(w.path);
    }
    return w;
}

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool strictUtf8(const QByteArray &b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = p[i];
        int len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Plain ASCII names only for the written key: a key that begins with "["
// or ";" or holds "=" cannot be a key of any profile file.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    return true;
}

using Pair = std::pair<QString, QString>;

// Section and key names as a reader of the file would see them.
QList<Pair> namesIn(const QString &text)
{
    QList<Pair> pairs;
    QString section;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !section.isEmpty() && pairs.size() < 24)
            pairs.append({section, line.left(eq).trimmed()});
    }
    return pairs;
}

bool samePair(const Pair &a, const Pair &b)
{
    return a.first.compare(b.first, Qt::CaseInsensitive) == 0 && a.second.compare(b.second, Qt::CaseInsensitive) == 0;
}

// Letters every encoding of the file can hold: ASCII and the Serbian
// letters of Windows-1250.
QString valueFrom(const uint8_t *data, size_t size, int length)
{
    static const QString alphabet = QStringLiteral("aZ09 .-/:_ŠšĐđČčĆćŽž");
    QString v;
    for (int i = 0; i < length && size > 0; ++i)
        v += alphabet.at(data[size - 1 - (size_t(i) % size)] % alphabet.size());
    return v.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    World &w = world();
    const uint8_t pick = data[0];
    const int length = data[1] % 24;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    {
        QFile f(w.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fail("cannot write the settings file");
    }

    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const bool utf8 = isValidUtf8(body);
    if (utf8 != strictUtf8(body))
        fail("UTF-8 detection differs from RFC 3629", QString::fromLatin1(body.toHex()));
    const QString text = utf8 ? QString::fromUtf8(body) : decodeWindows1250(body);

    QList<Pair> pairs = namesIn(text);
    pairs.append({QStringLiteral("Centrala"), QStringLiteral("Datum1")});
    pairs.append({QStringLiteral("Startup"), QStringLiteral("TelCentrala")});

    const QString none = QStringLiteral("\x01none");
    QStringList before;
    for (const Pair &p : pairs) {
        const QString v = w.ini.GetIniValue(p.first, p.second, none);
        if (v != none) {
            if (v.isEmpty() || v.size() > KEAppIni::MaxValueLength)
                fail("a value is empty or longer than a profile value", p.first + u'/' + p.second);
            if (v.contains(u'\n') || !text.contains(v))
                fail("a value is not a piece of one line of the file as decoded", p.first + u'/' + p.second + u'=' + v);
        }
        before << v;
    }

    Pair target = pairs.at(pick % pairs.size());
    if (!plainName(target.first) || !plainName(target.second))
        target = {QStringLiteral("Fuzz"), QStringLiteral("Key") + QString::number(pick % 4)};
    const QString value = valueFrom(data, size, length);
    if (!w.ini.SetIniValue(target.first, target.second, value))
        fail("SetIniValue failed on a writable file");
    const QString expected = value.isEmpty() ? none : value;
    const QString got = w.ini.GetIniValue(target.first, target.second, none);
    if (got != expected)
        fail("a written value does not read back", target.first + u'/' + target.second + QStringLiteral(": wrote >") +
                                                       value + QStringLiteral("< read >") + got + u'<');
    {
        // Lines the write did not touch keep their bytes: at most the
        // rewritten line and a last line that got its line end are new.
        // A Windows-1250 file that would not read back is written as
        // UTF-8 instead, and then every line with a letter changes.
        QFile f(w.path);
        if (!f.open(QIODevice::ReadOnly))
            fail("the written settings file cannot be read");
        const QByteArray written = f.readAll();
        QByteArray writtenBody = written;
        if (writtenBody.startsWith("\xEF\xBB\xBF"))
            writtenBody.remove(0, 3);
        const bool switched = !utf8 && isValidUtf8(writtenBody);
        QHash<QByteArray, int> lines;
        for (const QByteArray &line : written.split('\n'))
            ++lines[line];
        int lost = 0;
        const QList<QByteArray> oldLines = bytes.split('\n');
        for (qsizetype i = 0; i < oldLines.size(); ++i) {
            const QByteArray &line = oldLines.at(i);
            if (lines.value(line) > 0)
                --lines[line];
            else if (!(i + 1 == oldLines.size() && line.isEmpty()))
                ++lost;
        }
        if (lost > 2 && !switched)
            fail("a write changed the bytes of lines it did not touch", QString::number(lost));
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (samePair(pairs.at(i), target))
            continue;
        const QString now = w.ini.GetIniValue(pairs.at(i).first, pairs.at(i).second, none);
        if (now != before.at(i))
            fail("writing one key changed another",
                 pairs.at(i).first + u'/' + pairs.at(i).second + QStringLiteral(": >") + before.at(i) +
                     QStringLiteral("< became >") + now + QStringLiteral("< after writing ") + target.first + u'/' +
                     target.second);
    }
    w.home.trimLogs();
    return 0;
}
