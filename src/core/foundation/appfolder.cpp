#include "appfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

struct State
{
    QString folder;
    QString exeName;
    QString exeFolder;
};

State &state()
{
    static State s;
    return s;
}

QString stripExe(QString name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

void AppFolder::init(const QString &argv0, const QString &home)
{
    State &s = state();
    const QFileInfo exe(argv0);
    s.exeName = stripExe(exe.fileName());
    QString exeFolder = exe.absolutePath();
    if (argv0.isEmpty() || !exe.path().contains(u'/')) {
        // Started through PATH: the folder is the one Qt resolved.
        exeFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                 : QDir::currentPath();
    }
    s.exeFolder = QDir::cleanPath(exeFolder);
    s.folder = home.isEmpty() ? s.exeFolder : QDir::cleanPath(QDir(home).absolutePath());
}

QString AppFolder::path()
{
    State &s = state();
    if (s.folder.isEmpty())
        return QDir::currentPath();
    return s.folder;
}

QString AppFolder::file(const QString &name)
{
    return path() + u'/' + name;
}

QString AppFolder::executableName()
{
    const QString &n = state().exeName;
    return n.isEmpty() ? QStringLiteral("Velmora") : n;
}

QString AppFolder::executableFolder()
{
    const QString &f = state().exeFolder;
    return f.isEmpty() ? path() : f;
}

QString AppFolder::settingsFileName(const QString &executableName)
{
    QString name = stripExe(executableName);
    name.remove(QStringLiteral("Client"), Qt::CaseSensitive);
    return name + QStringLiteral(".ini");
}

QString AppFolder::settingsFilePath()
{
    return file(settingsFileName(executableName()));
}

bool AppFolder::create()
{
    const QString folder = path();
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    return QDir().mkdir(folder, OwnerOnlyFolder) || QFileInfo(folder).isDir();
}

bool syncFolderOf(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace velmora
