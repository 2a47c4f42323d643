#pragma once

#include <QFileDevice>
#include <QString>

namespace velmora {

// The application folder: every file the program keeps "beside itself"
// (settings, language.ini, logs, BackupLog, Ignorisani.txt, Nepoznati.txt,
// the default database) resolves here.  It is the executable's folder, or
// the folder given with --home DIR.
class AppFolder final
{
public:
    // Modes of what the program creates here: the settings hold the
    // database key and the exchange password, the logs dialled numbers.
    static constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFileDevice::ExeOwner;

    // argv0 names the executable as it was invoked (a link named
    // VelmoraClient makes a client instance); home, when not empty, replaces
    // the executable's folder.
    static void init(const QString &argv0, const QString &home = QString());

    // Folder without a trailing separator.
    static QString path();
    // path() + "/" + name.
    static QString file(const QString &name);
    // Base name of the executable as invoked, without ".exe".
    static QString executableName();
    // Folder the executable itself lives in (independent of --home).
    static QString executableFolder();
    // Executable name with every "Client" removed (case-sensitive) + ".ini".
    static QString settingsFileName(const QString &executableName);
    // Full path of the main settings file.
    static QString settingsFilePath();
    // Creates the folder when it is missing, with OwnerOnlyFolder (its
    // parents as any folder).  True when the folder exists afterwards.
    static bool create();
};

// After a file was renamed into place: makes the rename itself durable by
// syncing the folder that holds `filePath`, so a power cut cannot bring
// back the old file.  Returns false when the folder could not be synced.
bool syncFolderOf(const QString &filePath);

} // namespace velmora
