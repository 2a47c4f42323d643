/*
 * Reads and edits go to the shared file cache of inifilecache.h, which parses, compares and writes
 * the file. This code adds the checks on names, treats an empty value as missing and chooses the
 * current site's store on each call. leadingNumber is a separate parser of a number at the start
 * of a text.
 */
#include "keappini.h"

#include "inichanges.h"
#include "inifilecache.h"
#include "site.h"

namespace velmora {

void KEAppIni::setAppIniFileName(const QString &fileName)
{
    m_fileName = fileName;
    // Only the store that settings() returns at this moment passes its new name on to
    // mainSettingsFileNamed; any other instance just keeps the name.
    if (this == &settings())
        mainSettingsFileNamed(fileName);
}

QString KEAppIni::GetIniValue(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString value = ini::cachedValue(m_fileName, section, key);
    // The cache gives an empty text both for a missing key and for "key=", so both yield
    // defaultValue.
    return value.isEmpty() ? defaultValue : value;
}

bool KEAppIni::SetIniValue(const QString &section, const QString &key, const QString &value) const
{
    // An empty file, section or key name is refused before any file is opened or created.
    if (m_fileName.isEmpty() || section.isEmpty() || key.isEmpty())
        return false;
    return ini::editFile(m_fileName, [&](ini::Profile &p) { return ini::setValue(p, section, key, value); });
}

bool KEAppIni::DeleteIniValue(const QString &section, const QString &key, const QString &fileName) const
{
    // Both deletes work on the fileName passed in, not on m_fileName.
    return ini::editFile(fileName, [&](ini::Profile &p) { return ini::deleteValue(p, section, key); });
}

bool KEAppIni::DeleteIniSection(const QString &section, const QString &fileName) const
{
    return ini::editFile(fileName, [&](ini::Profile &p) { return ini::deleteSection(p, section); });
}

IniChanges *KEAppIni::changes() const
{
    return IniChanges::forFile(m_fileName);
}

KEAppIni &settings()
{
    static KEAppIni withoutSite;
    Site *site = Site::current();
    // This is decided per call, so code holding the reference keeps the store of the site that was
    // current when it asked.
    return site ? site->settings() : withoutSite;
}

double leadingNumber(QStringView text)
{
    // Like Val(): blanks, an optional sign, digits with one decimal point.
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // A sign is taken only once, before any digit. For " -12.5x" the text is trimmed, negative is
    // set, whole becomes 12 and frac 0.5, and the 'x' stops the loop, giving -12.5. For "1.2.3"
    // the second point stops the loop at 1.2.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    double whole = 0;
    double frac = 0;
    double scale = 1;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            if (point) {
                scale /= 10;
                frac += (c.unicode() - u'0') * scale;
            } else {
                whole = whole * 10 + (c.unicode() - u'0');
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return negative ? -(whole + frac) : whole + frac;
}

} // namespace velmora
