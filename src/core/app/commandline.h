#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The program's command line.  The legacy switches "/s" (service mode) and
// "/t seconds" (service run length) keep their rules; the long options
// (--home DIR, --headless, ...) are taken out first, so that a folder name
// such as "/srv/x" can never switch on service mode or feed "/t".
// --report NAME ...: a report written as its window would print it.
struct ReportRequest
{
    QString name;        // --report NAME ("outgoing": the outgoing call report)
    QString from, to;    // --from, --to "dd.MM.yyyy"
    QString pdf;         // --pdf FILE
    QString mailTo;      // --mail-to ADDRESS: the PDF is mailed there as well
    bool detail = false; // --detail: the detailed report instead of the summary
    // Filters as the window's lists show them: an extension, a line's
    // number, a room, an account holder's name, prefix and except lists.
    QString extension, line, room, account, dialled, except;
};

struct CommandLine
{
    static constexpr int DefaultServiceSeconds = 1800;

    bool serviceMode = false;                   // "/s" anywhere
    int serviceSeconds = DefaultServiceSeconds; // "/t" text, when numeric
    QString home;                               // --home DIR
    bool headless = false;                      // --headless
    bool serve = false;                         // --serve: the web view only
    bool help = false;                          // --help, -h
    bool initDemo = false;                      // --init-demo
    QString demoFeed;                           // --demo-feed FILE (with --init-demo)
    QString language;                           // --language NAME (english, serbian)
    bool reportSummary = false;                 // --report-summary
    bool newDatabase = false;                   // --new-database
    bool force = false;                         // --force (with --new-database)
    QString copyDatabaseTo;                     // --copy-database-to CONNECTION
    ReportRequest report;                       // --report NAME and its options
    QStringList errors;                         // options that could not be read

    // args without the program name.
    static CommandLine parse(const QStringList &args);
    // The text printed by --help.
    static QString helpText(const QString &executableName);
    // A windowed start needs a display: empty when Qt can reach one (or
    // draws without one, QT_QPA_PLATFORM=offscreen), else what to print.
    static QString missingDisplay();
};

} // namespace velmora
