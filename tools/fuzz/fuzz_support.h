// What every in-memory fuzz target shares: one QCoreApplication and one
// application folder per process, on /dev/shm when it exists, so that the
// error log, the settings file and the text logs of booking are writes to
// memory, not to a disk.
#pragma once

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <optional>

#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

class FuzzHome
{
public:
    // The folder is <base>/<name>-<pid>.  A run that ends on a crash has
    // no chance to remove its folder, so folders of processes that are
    // gone are removed here.
    explicit FuzzHome(const char *name)
    {
        const QString base =
            (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
            QStringLiteral("/velmora-fuzz");
        QDir(base).mkpath(QStringLiteral("."));
        for (const QString &entry : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString pid = entry.section(u'-', -1);
            if (!pid.isEmpty() && !QDir(QStringLiteral("/proc/") + pid).exists())
                QDir(base + u'/' + entry).removeRecursively();
        }
        m_path = base + u'/' + QString::fromLatin1(name) + u'-' + QString::number(QCoreApplication::applicationPid());
        if (!QDir(m_path).mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "no folder for the fuzz target\n");
            std::abort();
        }
        m_site.emplace(QString::fromLatin1(name), m_path);
        m_site->settings().setAppIniFileName(file(QStringLiteral("velmora.ini")));
        m_site->editContext().ShowErrorBoxes = false;
    }
    ~FuzzHome() { QDir(m_path).removeRecursively(); }
    FuzzHome(const FuzzHome &) = delete;
    FuzzHome &operator=(const FuzzHome &) = delete;

    QString file(const QString &name) const { return m_path + u'/' + name; }

    // The logs grow with every faulty input; dropping them now and then
    // keeps each append cheap and the memory file system small.
    void trimLogs()
    {
        if (++m_runs % 2000 != 0)
            return;
        for (const char *name : {"ErrorLog.txt", "Ignorisani.txt", "Nepoznati.txt"})
            QFile::remove(AppFolder::file(QString::fromLatin1(name)));
    }

    RunContext &run() { return m_site->editContext(); }
    const Site &site() const { return *m_site; }

private:
    std::optional<Site> m_site;
    QString m_path;
    long m_runs = 0;
};

inline QCoreApplication &fuzzApplication(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A broken invariant: print what was expected and stop like a crash, so
// libFuzzer saves the input.
[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "INVARIANT BROKEN: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    __builtin_trap();
}

} // namespace velmora::fuzz
