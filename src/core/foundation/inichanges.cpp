#include "inichanges.h"

#include "inifilecache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutex>
#include <QThread>

namespace velmora {

namespace {

struct Listeners
{
    QMutex mutex;
    QHash<QString, IniChanges *> files; // by cache name
    IniChanges *main = nullptr;
    QString mainFile; // cache name of the main settings file
};

// Lives for the whole run, as do the objects it holds: a change may be
// told from any thread until the end.
Listeners &listeners()
{
    static auto *instance = new Listeners;
    return *instance;
}

// The watcher needs an event loop: the application's.
void placeInApplicationThread(QObject *object)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && object->thread() != app->thread())
        object->moveToThread(app->thread());
}

} // namespace

IniChanges *IniChanges::forFile(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? QString() : ini::cacheName(fileName);
    Listeners &l = listeners();
    IniChanges *object = nullptr;
    {
        QMutexLocker lock(&l.mutex);
        IniChanges *&slot = l.files[name];
        if (slot)
            return slot;
        slot = object = new IniChanges;
    }
    placeInApplicationThread(object);
    object->watch(name);
    return object;
}

void IniChanges::watch(const QString &cacheName)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, cacheName] { watch(cacheName); }, Qt::QueuedConnection);
        return;
    }
    if (m_watcher) {
        // Not deleted at once: its signal may be what led here.
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_file = cacheName;
    if (cacheName.isEmpty())
        return;
    // What the file holds now is what later changes are told against.
    ini::refresh(cacheName);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &IniChanges::onDiskChange);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &IniChanges::onDiskChange);
    // The folder tells of a file made again or put in place by a rename,
    // which the watch on the old file does not see.
    const QFileInfo file(cacheName);
    if (file.dir().exists())
        m_watcher->addPath(file.absolutePath());
    if (file.exists())
        m_watcher->addPath(cacheName);
}

void IniChanges::onDiskChange()
{
    if (!m_watcher->files().contains(m_file) && QFileInfo::exists(m_file))
        m_watcher->addPath(m_file);
    ini::refresh(m_file);
}

IniChanges &settingsChanges()
{
    Listeners &l = listeners();
    IniChanges *object = nullptr;
    QString file;
    {
        QMutexLocker lock(&l.mutex);
        if (l.main)
            return *l.main;
        l.main = object = new IniChanges;
        file = l.mainFile;
    }
    placeInApplicationThread(object);
    object->watch(file);
    return *object;
}

void mainSettingsFileNamed(const QString &fileName)
{
    Listeners &l = listeners();
    const QString name = fileName.isEmpty() ? QString() : ini::cacheName(fileName);
    IniChanges *main = nullptr;
    {
        QMutexLocker lock(&l.mutex);
        if (l.mainFile == name)
            return;
        l.mainFile = name;
        main = l.main;
    }
    if (main)
        main->watch(name);
}

void ini::announceChanges(const QString &cacheName, const QList<std::pair<QString, QString>> &changes)
{
    Listeners &l = listeners();
    QList<IniChanges *> targets;
    {
        QMutexLocker lock(&l.mutex);
        if (IniChanges *object = l.files.value(cacheName))
            targets << object;
        if (l.main && l.mainFile == cacheName)
            targets << l.main;
    }
    for (IniChanges *target : targets)
        for (const auto &[section, key] : changes)
            emit target->changed(section, key);
}

} // namespace velmora
