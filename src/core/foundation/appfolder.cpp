/*
 * Answers each folder and name question from Site::current() when a site is set, and otherwise
 * from the working folder and the fixed name Velmora.
 */
#include "appfolder.h"

#include "site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {

QString AppFolder::withoutExe(QString name)
{
    // The match ignores case, so Velmora.EXE gives Velmora.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString AppFolder::path()
{
    const Site *site = Site::current();
    return site ? site->folder() : QDir::currentPath();
}

QString AppFolder::file(const QString &name)
{
    return path() + u'/' + name;
}

QString AppFolder::executableName()
{
    const Site *site = Site::current();
    return site ? site->executableName() : QStringLiteral("Velmora");
}

QString AppFolder::executableFolder()
{
    const Site *site = Site::current();
    return site ? site->executableFolder() : path();
}

QString AppFolder::settingsFileName(const QString &executableName)
{
    QString name = withoutExe(executableName);
    // VelmoraClient.exe becomes Velmora.ini, the same settings file name as the main program's.
    name.remove(QStringLiteral("Client"), Qt::CaseSensitive);
    return name + QStringLiteral(".ini");
}

QString AppFolder::settingsFilePath()
{
    const Site *site = Site::current();
    return site ? site->settingsFilePath() : file(settingsFileName(executableName()));
}

bool AppFolder::create()
{
    const Site *site = Site::current();
    // Without a site nothing is created; the result only says whether the working folder is a
    // directory.
    return site ? site->createFolder() : QFileInfo(path()).isDir();
}

bool syncFolderOf(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only the fsync result is returned; the descriptor is closed either way.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace velmora
