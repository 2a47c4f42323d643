#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The text form of a profile (INI) file, for the settings store: reading
// the bytes into lines and an index of values, editing lines, writing the
// bytes back.  No caching and no locking here: see inifilecache.h.
namespace velmora::ini {

// One profile file held as lines, with the form it was read in.  Each line
// keeps its own '\r' (if any) so lines a write does not touch keep their
// bytes even in a file with mixed line ends.
struct Profile
{
    QStringList lines;
    bool crlf = true;
    bool windows1250 = false;
    bool utf8Bom = false;
    bool trailingEol = true;
    // False for a file that exists but could not be read, or was refused as
    // damaged: a write must not replace it.
    bool readable = true;
};

// The values as a reader sees them: the first section of each name, in it
// the first key of each name; names folded for comparison without case.
struct KeyValue
{
    QString key; // spelled as in the file
    QString value;
};
struct SectionValues
{
    QString name; // spelled as in the file
    QHash<QString, KeyValue> keys;
};
using ValueIndex = QHash<QString, SectionValues>;

// A name folded so that two names equal without regard to case are equal.
QString foldName(QStringView name);

// What a file yielded when it was read: its bytes, or why there are none.
struct FileBytes
{
    QByteArray bytes;
    qint64 size = 0;
    bool missing = false;    // no such file
    bool unreadable = false; // it exists but could not be opened
    bool tooLarge = false;   // larger than a settings file can be
};

// The file's lines and the reader's index.  A damaged file (a line or the
// whole far too long) is logged once and read as empty and not writable.
struct Parsed
{
    Profile profile;
    ValueIndex index;
};
Parsed parse(const QString &fileName, const FileBytes &file);

// The stored value as GetIniValue gives it, or an empty text.
QString lookup(const ValueIndex &index, QStringView section, QStringView key);

// The keys whose value a reader would see differ between two indexes, as
// (section, key) in the file's spelling.
QList<std::pair<QString, QString>> changedKeys(const ValueIndex &before, const ValueIndex &after);

// Edits of the lines.  Each returns true when the lines changed.
bool setValue(Profile &p, const QString &section, const QString &key, const QString &value);
bool deleteValue(Profile &p, const QString &section, const QString &key);
bool deleteSection(Profile &p, const QString &section);

// Writes the profile atomically in its own encoding (see KEAppIni); false
// when it could not be written or may not be (an unreadable file).
bool save(const QString &fileName, const Profile &p);

// A file of more bytes than this is refused as damaged.
constexpr qint64 MaxFileBytes = 1024 * 1024;

} // namespace velmora::ini
