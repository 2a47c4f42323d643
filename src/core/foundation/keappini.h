#pragma once

#include <QString>
#include <QStringView>

namespace velmora {

class IniChanges;

// Profile (INI) file store with the rules of the Windows profile API:
// section and key names compare without regard to case, an empty value is
// the same as a missing one, values hold at most 254 characters.  Every
// read sees the file as it is now: the parsed file is shared by all
// instances and threads and parsed again only when the file changed
// (inifilecache.h); changes() tells who listens which keys changed.  Files
// are read as UTF-8 when they are valid UTF-8, else as Windows-1250, and
// written back in the encoding they were read in (new files UTF-8); lines
// that a write does not touch keep their bytes.  The exception: a
// Windows-1250 file that would no longer read back as written (a letter
// outside the code page, or bytes that now pass for UTF-8) is written as
// UTF-8, so no other value changes its meaning.  A write replaces the file
// atomically; writers of one file in this process take turns.
class KEAppIni final
{
public:
    static constexpr int MaxValueLength = 254;

    KEAppIni() = default;
    explicit KEAppIni(const QString &fileName) : m_fileName(fileName) {}

    QString AppIniFileName() const { return m_fileName; }
    void setAppIniFileName(const QString &fileName);

    // The stored value, or defaultValue when the key is missing or empty.
    QString GetIniValue(const QString &section, const QString &key, const QString &defaultValue) const;
    // Writes the key, creating section, key and file as needed.  Returns
    // false when the file could not be written (callers may ignore it, as
    // the profile API reports nothing).
    bool SetIniValue(const QString &section, const QString &key, const QString &value) const;
    bool DeleteIniValue(const QString &section, const QString &key, const QString &fileName) const;
    bool DeleteIniSection(const QString &section, const QString &fileName) const;

    // Says when keys of this instance's file change (see IniChanges).
    IniChanges *changes() const;

private:
    QString m_fileName;
};

// The settings store of the current site (site.h), for code that has not
// been handed the site; without a site a store of no file (defaults only).
KEAppIni &settings();

// Leading-number parse: text that does not start with a number yields 0.
// Works on a view so hot paths copy no text.
double leadingNumber(QStringView text);

} // namespace velmora
