#include "keappini.h"

#include "textcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace velmora {

namespace {

// One profile file held as lines, with the form it was read in.
struct Profile
{
    QStringList lines;
    QString eol = QStringLiteral("\r\n");
    bool windows1250 = false;
    bool trailingEol = true;
    bool existed = false;
};

Profile load(const QString &fileName)
{
    Profile p;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    const QByteArray bytes = f.readAll();
    p.existed = true;
    QString text;
    if (isValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        p.windows1250 = true;
        text = decodeWindows1250(bytes);
    }
    const int firstLf = text.indexOf(u'\n');
    if (firstLf >= 0)
        p.eol = (firstLf > 0 && text.at(firstLf - 1) == u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    p.trailingEol = text.isEmpty() || text.endsWith(u'\n');
    p.lines = text.split(u'\n');
    if (p.trailingEol)
        p.lines.removeLast();
    for (QString &line : p.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return p;
}

bool save(const QString &fileName, const Profile &p)
{
    QString text = p.lines.join(p.eol);
    if (p.trailingEol && !p.lines.isEmpty())
        text += p.eol;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(p.windows1250 ? encodeWindows1250(text) : text.toUtf8());
    return f.commit();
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
        if (line.trimmed().startsWith(u';'))
            continue;
        if (keyLine(line, &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString KEAppIni::GetIniValue(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Profile p = load(m_fileName);
    const auto range = findSection(p, section);
    if (range.first < 0)
        return defaultValue;
    const int line = findKey(p, range, key);
    if (line < 0)
        return defaultValue;
    QString k, value;
    keyLine(p.lines.at(line), &k, &value);
    if (value.isEmpty())
        return defaultValue;
    return value.left(MaxValueLength);
}

bool KEAppIni::SetIniValue(const QString &section, const QString &key, const QString &value) const
{
    if (m_fileName.isEmpty() || section.isEmpty() || key.isEmpty())
        return false;
    Profile p = load(m_fileName);
    auto range = findSection(p, section);
    if (range.first < 0) {
        p.lines.append(QStringLiteral("[%1]").arg(section));
        p.lines.append(key + u'=' + value);
        return save(m_fileName, p);
    }
    const int line = findKey(p, range, key);
    if (line >= 0) {
        QString existingKey;
        keyLine(p.lines.at(line), &existingKey, nullptr);
        const QString newLine = existingKey + u'=' + value;
        if (p.lines.at(line) == newLine)
            return true;
        p.lines[line] = newLine;
        return save(m_fileName, p);
    }
    // New key: after the last non-empty line of the section.
    int insertAt = range.second;
    while (insertAt > range.first + 1 && p.lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    p.lines.insert(insertAt, key + u'=' + value);
    return save(m_fileName, p);
}

bool KEAppIni::DeleteIniValue(const QString &section, const QString &key, const QString &fileName) const
{
    Profile p = load(fileName);
    const auto range = findSection(p, section);
    if (range.first < 0)
        return true;
    const int line = findKey(p, range, key);
    if (line < 0)
        return true;
    p.lines.removeAt(line);
    return save(fileName, p);
}

bool KEAppIni::DeleteIniSection(const QString &section, const QString &fileName) const
{
    Profile p = load(fileName);
    const auto range = findSection(p, section);
    if (range.first < 0)
        return true;
    p.lines.remove(range.first, range.second - range.first);
    return save(fileName, p);
}

KEAppIni &settings()
{
    static KEAppIni instance;
    return instance;
}

QString ini(const QString &section, const QString &key, const QString &defaultValue)
{
    return settings().GetIniValue(section, key, defaultValue);
}

bool iniFlag(const QString &section, const QString &key, const QString &defaultValue)
{
    return settings().GetIniValue(section, key, defaultValue) == QLatin1String("1");
}

double leadingNumber(const QString &text)
{
    // Like Val(): skip blanks, optional sign, digits with one decimal point.
    const QString t = text.trimmed();
    int i = 0;
    QString num;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        num += t[i++];
    bool dot = false;
    while (i < t.size() && (t[i].isDigit() || (t[i] == u'.' && !dot))) {
        dot = dot || t[i] == u'.';
        num += t[i++];
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace velmora
