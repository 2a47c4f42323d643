/*
 * Works out where a run lives from the invoked path and an optional home folder, and chains live
 * sites through m_previous so the newest is current; destroying a site unlinks it and restores the
 * previous settings file.
 */
#include "site.h"

#include "appfolder.h"
#include "inichanges.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

Site *g_current = nullptr;

} // namespace

Site::Site(const QString &argv0, const QString &home) : m_previous(g_current)
{
    const QFileInfo exe(argv0);
    m_executableName = AppFolder::withoutExe(exe.fileName());
    if (m_executableName.isEmpty())
        m_executableName = QStringLiteral("Velmora");
    QString exeFolder = exe.absolutePath();
    // An empty argv0 or a bare name gives no usable path, so the folder comes from the application
    // object, or the working directory without one.
    if (argv0.isEmpty() || !exe.path().contains(u'/')) {
        // Started through PATH: the folder is the one Qt resolved.
        exeFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    m_executableFolder = QDir::cleanPath(exeFolder);
    m_folder = home.isEmpty() ? m_executableFolder : QDir::cleanPath(QDir(home).absolutePath());
    g_current = this;
    m_settings.setAppIniFileName(file(AppFolder::settingsFileName(m_executableName)));
}

Site::~Site()
{
    if (g_current != this) {
        // A site that goes before a newer one (one replaced by the next):
        // the newer one stays current.
        for (Site *s = g_current; s; s = s->m_previous) {
            // An older site going first is cut out by pointing its successor past it: with C over
            // B over A, destroying B sets C's previous to A.
            if (s->m_previous == this) {
                s->m_previous = m_previous;
                break;
            }
        }
        return;
    }
    g_current = m_previous;
    // Points the main settings file back at the previous site's, or at none.
    mainSettingsFileNamed(m_previous ? m_previous->settingsFilePath() : QString());
}

bool Site::createFolder() const
{
    if (QFileInfo(m_folder).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(m_folder).absolutePath()))
        return false;
    return QDir().mkdir(m_folder, AppFolder::OwnerOnlyFolder) || QFileInfo(m_folder).isDir();
}

Site *Site::current()
{
    return g_current;
}

} // namespace velmora
