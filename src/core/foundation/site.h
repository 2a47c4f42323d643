#pragma once

#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"

#include <QString>

namespace velmora {

// Where one run of the program lives and what it is: the application folder
// (every file the program keeps "beside itself": settings, language.ini,
// logs, BackupLog, Ignorisani.txt, Nepoznati.txt, the default database), the
// settings store of its settings file, and the run context start-up fills.
//
// The entry routine makes the site from the command line and hands it to
// the run (Application, the command-line commands); a test makes one per
// case in a fresh folder.  Services are given the site, or the values of it
// they need, when they are made.  The newest site alive is also the current
// one, which AppFolder, settings() and runContext() show to code that has
// not been handed it; a site gives the previous one back when it goes.
class Site final
{
public:
    // argv0 names the executable as it was invoked (a link named
    // VelmoraClient makes a client instance); home, when not empty, replaces
    // the executable's folder.  The settings file is the executable's name
    // without "Client", with ".ini", in the folder.
    explicit Site(const QString &argv0, const QString &home = QString());
    ~Site();
    Site(const Site &) = delete;
    Site &operator=(const Site &) = delete;

    // Folder without a trailing separator.
    const QString &folder() const { return m_folder; }
    // folder() + "/" + name.
    QString file(const QString &name) const { return m_folder + u'/' + name; }
    // Base name of the executable as invoked, without ".exe": the title of
    // the program's messages.
    const QString &executableName() const { return m_executableName; }
    // Folder the executable itself lives in (independent of home).
    const QString &executableFolder() const { return m_executableFolder; }
    // Creates the folder when it is missing, owner-only (its parents as any
    // folder).  True when the folder exists afterwards.
    bool createFolder() const;

    // The settings store of this run's settings file.
    KEAppIni &settings() { return m_settings; }
    const KEAppIni &settings() const { return m_settings; }
    QString settingsFilePath() const { return m_settings.AppIniFileName(); }

    // What this run is; start-up fills it, a test sets what its case needs.
    const RunContext &context() const { return m_context; }
    RunContext &editContext() { return m_context; }

    // The newest site alive; null when there is none.
    static Site *current();

private:
    QString m_executableName;
    QString m_executableFolder;
    QString m_folder;
    KEAppIni m_settings;
    RunContext m_context;
    Site *m_previous;
};

} // namespace velmora
