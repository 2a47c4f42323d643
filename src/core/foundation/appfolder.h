#pragma once

#include <QFileDevice>
#include <QString>

namespace velmora {

// The folder of the current site (site.h), for code that has not been
// handed the site: every file the program keeps "beside itself" resolves
// here.  Without a site: the working folder, and the name "Velmora".
class AppFolder final
{
public:
    // Modes of what the program creates here: the settings hold the
    // database key and the exchange password, the logs dialled numbers.
    static constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFileDevice::ExeOwner;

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
    // A file name without a trailing ".exe" (any case).
    static QString withoutExe(QString name);
    // Creates the folder when it is missing (Site::createFolder).
    static bool create();
    // Full path of the main settings file.
    static QString settingsFilePath();
};

// After a file was renamed into place: makes the rename itself durable by
// syncing the folder that holds `filePath`, so a power cut cannot bring
// back the old file.  Returns false when the folder could not be synced.
bool syncFolderOf(const QString &filePath);

} // namespace velmora
