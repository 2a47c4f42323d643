#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace velmora {

// Says which keys of a profile file changed value: after a write through
// the settings store (before the write returns), after a read that found
// the file changed by another writer, and when the file is changed on disk
// (the file and its folder are watched, so a file replaced by a rename is
// watched again).  changed() is emitted once for each key whose value, as
// a reader sees it, differs; in the thread that noticed the change, so a
// receiver in another thread gets it queued.
//
// One object per file, made on first request and kept for the whole run;
// settingsChanges() follows whichever file the main settings instance
// names.  Ask for them from the application's thread.
class IniChanges final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IniChanges)

public:
    // The file's object; fileName as KEAppIni takes it.
    static IniChanges *forFile(const QString &fileName);

signals:
    void changed(const QString &section, const QString &key);

private:
    IniChanges() = default;

    void watch(const QString &cacheName);
    void onDiskChange();

    friend IniChanges &settingsChanges();
    friend void mainSettingsFileNamed(const QString &fileName);

    QString m_file;
    QFileSystemWatcher *m_watcher = nullptr;
};

// The changes of the main settings file, whichever file it is.
IniChanges &settingsChanges();

// Called when the main settings instance is pointed at another file.
void mainSettingsFileNamed(const QString &fileName);

} // namespace velmora
