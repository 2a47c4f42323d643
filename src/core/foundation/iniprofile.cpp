#include "iniprofile.h"

#include "appfolder.h"
#include "keappini.h"
#include "logs.h"
#include "textcodec.h"

#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace velmora::ini {

namespace {

// A settings file holds a few kilobytes of short lines; one far larger is
// damaged.
constexpr qsizetype MaxLineBytes = 4096;

bool hasOverlongLine(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start > MaxLineBytes)
            return true;
        start = end + 1;
    }
    return false;
}

// Said once for each file and size, not at every read.
void reportDamagedFile(const QString &fileName, qint64 size)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QString key = fileName + u'\t' + QString::number(size);
    {
        QMutexLocker lock(&mutex);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    UpisiGresku(QStringLiteral("Podešavanja"),
                QStringLiteral("Datoteka %1 (%2 bajtova) ima red duži od %3 znakova ili je veća od %4 bajtova: ne "
                               "čita se i ne menja; važe podrazumevane vrednosti")
                    .arg(fileName)
                    .arg(size)
                    .arg(MaxLineBytes)
                    .arg(MaxFileBytes));
}

bool hasHighByte(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// A new line in the file's own line-end form.
QString newLine(const Profile &p, const QString &content)
{
    return p.crlf ? content + u'\r' : content;
}

// Before appending behind the last line: a last line without a line end
// gets one, so the new line does not run into it.
void terminateLastLine(Profile &p)
{
    if (p.trailingEol || p.lines.isEmpty())
        return;
    if (p.crlf && !p.lines.last().endsWith(u'\r'))
        p.lines.last() += u'\r';
    p.trailingEol = true;
}

// A value is one line of the file: a line break inside it would cut the
// value and turn the rest into lines of their own (even new keys).
QString oneLine(const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

bool sectionName(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const int close = t.indexOf(u']');
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(u';');
}

bool keyLine(const QString &line, QString *key, QString *value)
{
    const int eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// Line range [begin, end) of the first section with that name; begin is the
// header line.  -1 when absent.
std::pair<int, int> findSection(const Profile &p, const QString &section)
{
    QString name;
    for (int i = 0; i < p.lines.size(); ++i) {
        if (sectionName(p.lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            int end = i + 1;
            QString other;
            while (end < p.lines.size() && !sectionName(p.lines.at(end), &other))
                ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

int findKey(const Profile &p, std::pair<int, int> range, const QString &key)
{
    QString k;
    for (int i = range.first + 1; i < range.second; ++i) {
        const QString &line = p.lines.at(i);
        if (isComment(line))
            continue;
        if (keyLine(line, &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ValueIndex buildIndex(const Profile &p)
{
    ValueIndex index;
    QHash<QString, KeyValue> *keys = nullptr;
    QString name, key, value;
    for (const QString &line : p.lines) {
        if (sectionName(line, &name)) {
            // Only the first section of a name is read; a later one is not.
            const QString folded = foldName(name);
            keys = nullptr;
            if (!index.contains(folded)) {
                SectionValues &s = index[folded];
                s.name = name;
                keys = &s.keys;
            }
            continue;
        }
        if (!keys || isComment(line) || !keyLine(line, &key, &value))
            continue;
        const QString folded = foldName(key);
        if (!keys->contains(folded))
            keys->insert(folded, KeyValue{key, value});
    }
    return index;
}

// What a reader gets: empty is missing, and at most the profile API's length.
QStringView shown(const QString &value)
{
    return QStringView(value).left(KEAppIni::MaxValueLength);
}

} // namespace

QString foldName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 0x80) {
            folded += (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            folded += QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            folded += c.toCaseFolded();
        }
    }
    return folded;
}

Parsed parse(const QString &fileName, const FileBytes &file)
{
    Parsed parsed;
    Profile &p = parsed.profile;
    if (file.missing)
        return parsed;
    if (file.unreadable) {
        // A file that exists but cannot be read must not be replaced by a
        // write that knows nothing of its other keys.
        p.readable = false;
        return parsed;
    }
    if (file.tooLarge || hasOverlongLine(file.bytes)) {
        p.readable = false;
        reportDamagedFile(fileName, file.size);
        return parsed;
    }
    QByteArray bytes = file.bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        p.utf8Bom = true;
        bytes.remove(0, 3);
    }
    QString text;
    if (isValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        p.windows1250 = true;
        text = decodeWindows1250(bytes);
    }
    const qsizetype firstLf = text.indexOf(u'\n');
    if (firstLf >= 0)
        p.crlf = firstLf > 0 && text.at(firstLf - 1) == u'\r';
    p.trailingEol = text.isEmpty() || text.endsWith(u'\n');
    p.lines = text.split(u'\n');
    if (p.trailingEol)
        p.lines.removeLast();
    parsed.index = buildIndex(p);
    return parsed;
}

QString lookup(const ValueIndex &index, QStringView section, QStringView key)
{
    const auto s = index.constFind(foldName(section));
    if (s == index.cend())
        return QString();
    const auto k = s->keys.constFind(foldName(key));
    if (k == s->keys.cend())
        return QString();
    return k->value.left(KEAppIni::MaxValueLength);
}

QList<std::pair<QString, QString>> changedKeys(const ValueIndex &before, const ValueIndex &after)
{
    QList<std::pair<QString, QString>> changed;
    static const SectionValues none;
    auto compare = [&](const ValueIndex &one, const ValueIndex &other, bool both) {
        for (auto s = one.cbegin(); s != one.cend(); ++s) {
            const auto o = other.constFind(s.key());
            const SectionValues &otherSection = o == other.cend() ? none : *o;
            for (auto k = s->keys.cbegin(); k != s->keys.cend(); ++k) {
                const auto ok = otherSection.keys.constFind(k.key());
                // Keys in both files are compared once, from the first.
                if (!both && ok != otherSection.keys.cend())
                    continue;
                const QString otherValue = ok == otherSection.keys.cend() ? QString() : ok->value;
                if (shown(k->value) != shown(otherValue))
                    changed.append({s->name, k->key});
            }
        }
    };
    compare(after, before, true);
    compare(before, after, false);
    return changed;
}

bool setValue(Profile &p, const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    auto range = findSection(p, section);
    if (range.first < 0) {
        terminateLastLine(p);
        p.lines.append(newLine(p, QStringLiteral("[%1]").arg(section)));
        p.lines.append(newLine(p, key + u'=' + v));
        return true;
    }
    const int line = findKey(p, range, key);
    if (line >= 0) {
        // The stored spelling of the key stays ("datum1" rewrites "Datum1").
        QString existingKey;
        keyLine(p.lines.at(line), &existingKey, nullptr);
        const bool cr = p.lines.at(line).endsWith(u'\r');
        const QString replaced = existingKey + u'=' + v + (cr ? QStringLiteral("\r") : QString());
        if (p.lines.at(line) == replaced)
            return false;
        p.lines[line] = replaced;
        return true;
    }
    // New key: after the last non-empty line of the section.
    int insertAt = range.second;
    while (insertAt > range.first + 1 && p.lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    if (insertAt == p.lines.size())
        terminateLastLine(p);
    p.lines.insert(insertAt, newLine(p, key + u'=' + v));
    return true;
}

bool deleteValue(Profile &p, const QString &section, const QString &key)
{
    const auto range = findSection(p, section);
    if (range.first < 0)
        return false;
    const int line = findKey(p, range, key);
    if (line < 0)
        return false;
    p.lines.removeAt(line);
    return true;
}

bool deleteSection(Profile &p, const QString &section)
{
    const auto range = findSection(p, section);
    if (range.first < 0)
        return false;
    p.lines.remove(range.first, range.second - range.first);
    return true;
}

bool save(const QString &fileName, const Profile &p)
{
    if (!p.readable)
        return false;
    QString text = p.lines.join(u'\n');
    if (p.trailingEol && !p.lines.isEmpty())
        text += u'\n';
    QByteArray bytes = p.windows1250 ? encodeWindows1250(text) : text.toUtf8();
    // A Windows-1250 file stays one only while the next read gets this text
    // back: its letters must be in the code page, and its bytes must not
    // pass for UTF-8, which the reader would take them for ("\xC8\x8A" is
    // "ČŠ" in Windows-1250 but one other letter in UTF-8).  A write that
    // takes away the only byte that was not UTF-8 would otherwise change
    // the reading of every other line.
    if (p.windows1250 && ((hasHighByte(bytes) && isValidUtf8(bytes)) || decodeWindows1250(bytes) != text))
        bytes = text.toUtf8();
    if (p.utf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The settings hold the database key and the exchange password: the
    // temporary file that replaces them gets the owner's mode before any
    // byte is written (QSaveFile gives a new file 0666 less the umask, an
    // existing one the old file's mode).  A file system without modes
    // refuses, and then there is nothing to narrow.
    f.setPermissions(AppFolder::OwnerOnlyFile);
    // commit() does not notice a failed flush of the write buffer (a full
    // disk): it would put the cut-short file in place of the good one.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace velmora::ini
