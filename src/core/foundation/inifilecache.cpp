#include "inifilecache.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <memory>

#include <sys/stat.h>
#include <time.h>

namespace velmora::ini {

namespace {

// The identity, size and times of a file; a write changes at least one of
// them, unless it falls in the same tick of the file system's clock as the
// write before it.
struct Stamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Stamp &) const = default;
};

// How long after a file's last change its times may still be shared by a
// further write: the coarsest grain of the file systems a settings file
// lives on (two seconds on FAT, one on many shares), with room for the
// clock of a file server that runs a little behind.
constexpr qint64 SettleNs = 2'000'000'000;

std::atomic<qint64> g_timeGrainNs{1};

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 fileTime(const timespec &t)
{
    const qint64 grain = g_timeGrainNs.load(std::memory_order_relaxed);
    return nanoseconds(t) / grain * grain;
}

Stamp stampOf(const struct stat &st)
{
    return Stamp{
        true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), fileTime(st.st_mtim), fileTime(st.st_ctim)};
}

Stamp statPath(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return Stamp();
    return stampOf(st);
}

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// True when a later write must leave other times than these.
bool settled(const Stamp &stamp, qint64 lookedAt)
{
    return !stamp.exists || lookedAt - SettleNs >= std::max(stamp.modifiedNs, stamp.changedNs);
}

bool sameContent(const FileBytes &a, const FileBytes &b)
{
    return a.missing == b.missing && a.unreadable == b.unreadable && a.tooLarge == b.tooLarge && a.size == b.size &&
           a.bytes == b.bytes;
}

struct Reading
{
    Stamp stamp;
    FileBytes file;
};

// The times are those of the opened file, so they belong to the bytes read
// even when the file is replaced meanwhile.
Reading readFile(const QString &name, const QByteArray &encoded)
{
    Reading r;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        r.stamp = statPath(encoded);
        r.file.missing = !r.stamp.exists;
        r.file.unreadable = r.stamp.exists;
        return r;
    }
    struct stat st;
    r.stamp = ::fstat(f.handle(), &st) == 0 ? stampOf(st) : statPath(encoded);
    r.file.size = f.size();
    if (r.file.size > MaxFileBytes)
        r.file.tooLarge = true;
    else
        r.file.bytes = f.readAll();
    return r;
}

struct CachedFile
{
    QMutex mutex;
    QByteArray encodedName;
    bool loaded = false;
    bool settled = false;
    Stamp stamp;
    FileBytes file;
    Parsed parsed;
};

using Changes = QList<std::pair<QString, QString>>;

// Brings the entry up to the file as it is now; the keys whose value
// changed since the entry was last brought up to date.
Changes bringUpToDate(CachedFile &entry, const QString &name)
{
    if (entry.loaded && entry.settled && statPath(entry.encodedName) == entry.stamp)
        return {};
    const qint64 lookedAt = nowNs();
    Reading r = readFile(name, entry.encodedName);
    if (entry.loaded && sameContent(r.file, entry.file)) {
        entry.stamp = r.stamp;
        entry.settled = settled(r.stamp, lookedAt);
        return {};
    }
    Parsed parsed = parse(name, r.file);
    Changes changes;
    if (entry.loaded)
        changes = changedKeys(entry.parsed.index, parsed.index);
    entry.parsed = std::move(parsed);
    entry.file = std::move(r.file);
    entry.stamp = r.stamp;
    entry.settled = settled(r.stamp, lookedAt);
    entry.loaded = true;
    return changes;
}

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<CachedFile>> files;
};

// Lives for the whole run: readers may come from any thread until the end.
Registry &registry()
{
    static auto *instance = new Registry;
    return *instance;
}

std::shared_ptr<CachedFile> entryFor(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    std::shared_ptr<CachedFile> &entry = r.files[name];
    if (!entry) {
        entry = std::make_shared<CachedFile>();
        entry->encodedName = QFile::encodeName(name);
    }
    return entry;
}

} // namespace

void setTimeGrainForTests(qint64 grainNs)
{
    g_timeGrainNs = std::max<qint64>(grainNs, 1);
}

QString cacheName(const QString &fileName)
{
    return fileName.startsWith(u'/') ? fileName : QFileInfo(fileName).absoluteFilePath();
}

QString cachedValue(const QString &fileName, QStringView section, QStringView key)
{
    if (fileName.isEmpty())
        return QString();
    const QString name = cacheName(fileName);
    const std::shared_ptr<CachedFile> entry = entryFor(name);
    Changes changes;
    QString value;
    {
        QMutexLocker lock(&entry->mutex);
        changes = bringUpToDate(*entry, name);
        value = lookup(entry->parsed.index, section, key);
    }
    if (!changes.isEmpty())
        announceChanges(name, changes);
    return value;
}

bool editFile(const QString &fileName, const std::function<bool(Profile &)> &edit)
{
    if (fileName.isEmpty()) {
        // No file holds nothing: only an edit that finds nothing to do succeeds.
        Profile none;
        return !edit(none);
    }
    const QString name = cacheName(fileName);
    const std::shared_ptr<CachedFile> entry = entryFor(name);
    Changes changes;
    bool written = true;
    {
        // Writers of one file take turns, each editing what the one before
        // it wrote.
        QMutexLocker lock(&entry->mutex);
        changes = bringUpToDate(*entry, name);
        Profile profile = entry->parsed.profile;
        if (edit(profile)) {
            written = save(name, profile);
            changes += bringUpToDate(*entry, name);
        }
    }
    if (!changes.isEmpty())
        announceChanges(name, changes);
    return written;
}

void refresh(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QString name = cacheName(fileName);
    const std::shared_ptr<CachedFile> entry = entryFor(name);
    Changes changes;
    {
        QMutexLocker lock(&entry->mutex);
        changes = bringUpToDate(*entry, name);
    }
    if (!changes.isEmpty())
        announceChanges(name, changes);
}

} // namespace velmora::ini
