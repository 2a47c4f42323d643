/*
 * Turns the argument list into a CommandLine in one pass. Each word is first tried as a long
 * option with a value, given as "--name=value" or as "--name value", then as a flag. Any other
 * "--" word becomes an error, and every remaining word joins the legacy command line that is
 * searched for "/s" and "/t" after the loop. Problems are collected in errors rather than stopping
 * the parse, so the caller decides once parse returns.
 */
#include "commandline.h"

#include <cmath>

namespace velmora {

namespace {

// Long options that take a value.
// Where the value of a long option goes; nullptr for one without a value.
QString *valueOf(CommandLine &cl, const QString &option)
{
    // The table holds addresses of cl's own fields, so it is rebuilt on every call and the
    // returned pointer is only good while that cl lives. The match is exact and case-sensitive,
    // and the first entry that matches wins.
    ReportRequest &r = cl.report;
    const std::pair<const char *, QString *> options[] = {
        {"--home", &cl.home},      {"--demo-feed", &cl.demoFeed}, {"--language", &cl.language},
        {"--report", &r.name},     {"--from", &r.from},           {"--to", &r.to},
        {"--pdf", &r.pdf},         {"--mail-to", &r.mailTo},      {"--extension", &r.extension},
        {"--line", &r.line},       {"--room", &r.room},           {"--account", &r.account},
        {"--dialled", &r.dialled}, {"--except", &r.except},       {"--copy-database-to", &cl.copyDatabaseTo},
    };
    for (const auto &[name, value] : options) {
        if (option == QLatin1String(name))
            return value;
    }
    return nullptr;
}

// The "/t" rule: everything after "/t" to the end of the command line,
// trimmed; used only when the whole text is a number.
int serviceSecondsFrom(const QString &commandLine)
{
    // Only the legacy words are searched, because long options and their values were already taken
    // out. With "/s /t 600", at is 3 and rest is "600", giving 600. With "/s /t 600 /x", rest is
    // "600 /x", which is not a number, so the default is used: hence "/t" must be the last switch.
    const qsizetype at = commandLine.indexOf(QLatin1String("/t"));
    if (at < 0)
        return CommandLine::DefaultServiceSeconds;
    const QString rest = commandLine.mid(at + 2).trimmed();
    bool ok = false;
    const double value = rest.toDouble(&ok);
    // Text that is not a number, is infinite or NaN, or lies beyond ±2147483647 falls back to the
    // default. A negative number such as "-5" passes and is returned as -5.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return CommandLine::DefaultServiceSeconds;
    // Rounded as the integer conversion does: halves to even.
    return int(std::nearbyint(value));
}

} // namespace

CommandLine CommandLine::parse(const QStringList &args)
{
    CommandLine cl;
    QStringList legacy;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString option = arg;
        QString value;
        bool hasInlineValue = false;
        // Only a "--" word that holds '=' is split, at its first '=', so "--home=/a=b" gives
        // option "--home" and value "/a=b". A flag written as "--headless=1" finds no value slot,
        // then fails the flag tests on the whole word and is reported as unknown.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            option = arg.section(u'=', 0, 0);
            value = arg.section(u'=', 1);
            hasInlineValue = true;
        }
        if (QString *target = valueOf(cl, option)) {
            if (!hasInlineValue) {
                // A value option at the very end records an error and leaves its field unchanged.
                if (i + 1 >= args.size()) {
                    cl.errors << QStringLiteral("%1 needs a value").arg(option);
                    continue;
                }
                // The next word is taken whatever it is, so "--home --headless" sets home to
                // "--headless". Repeating an option overwrites the earlier value, so the last one
                // wins.
                value = args.at(++i);
            }
            *target = value;
        } else if (arg == QLatin1String("--detail")) {
            cl.report.detail = true;
        } else if (arg == QLatin1String("--headless")) {
            cl.headless = true;
        } else if (arg == QLatin1String("--serve")) {
            cl.serve = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.help = true;
        } else if (arg == QLatin1String("--init-demo")) {
            cl.initDemo = true;
        } else if (arg == QLatin1String("--report-summary")) {
            cl.reportSummary = true;
        } else if (arg == QLatin1String("--new-database")) {
            cl.newDatabase = true;
        } else if (arg == QLatin1String("--force")) {
            cl.force = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Unknown "--" words never reach the legacy list, so a mistyped option cannot turn on
            // service mode.
            cl.errors << QStringLiteral("unknown option %1").arg(arg);
        } else {
            legacy << arg;
        }
    }
    // These cross-checks run after the loop, so the order in which the options were given does not
    // matter.
    if (cl.force && !cl.newDatabase)
        cl.errors << QStringLiteral("--force goes only with --new-database");
    if (!cl.report.name.isEmpty() && (cl.report.from.isEmpty() || cl.report.to.isEmpty() || cl.report.pdf.isEmpty()))
        cl.errors << QStringLiteral("--report needs --from, --to and --pdf");
    const QString commandLine = legacy.join(u' ');
    // The test matches "/s" anywhere in the joined text, including inside a longer legacy word.
    // Without "/s", "/t" is not read and serviceSeconds keeps its default.
    if (commandLine.contains(QLatin1String("/s"))) {
        cl.serviceMode = true;
        cl.serviceSeconds = serviceSecondsFrom(commandLine);
    }
    return cl;
}

QString CommandLine::helpText(const QString &executableName)
{
    return QStringLiteral("Usage: %1 [/s [/t SECONDS]] [--home DIR] [--headless]\n"
                          "\n"
                          "  /s                service mode: no splash, a second start ends silently,\n"
                          "                    the program ends itself after its run length\n"
                          "  /t SECONDS        run length in service mode (default 1800); must be the\n"
                          "                    last switch\n"
                          "  --home DIR        application folder (settings, logs, database)\n"
                          "  --headless        run the reading instance without any window\n"
                          "  --serve           serve the web view only ([Web] in the settings), without\n"
                          "                    reading the exchange\n"
                          "  --init-demo       prepare DIR as a demo folder (test feed, layout,\n"
                          "                    sample tariffs, new database) and end\n"
                          "  --demo-feed FILE  with --init-demo: use FILE as the recorded test feed\n"
                          "  --new-database    create an empty database with a new random key at the\n"
                          "                    configured path (Startup/lokacija, else telefon.mdb in\n"
                          "                    DIR) and end; an existing file is never touched, nor\n"
                          "                    a key in the settings whose database may be out of\n"
                          "                    reach (a network share that is not mounted)\n"
                          "  --force           with --new-database: replace that key all the same; it\n"
                          "                    stays in the settings as DatabasePassword-DATE\n"
                          "  --copy-database-to CONNECTION\n"
                          "                    copy the configured encrypted database into an empty\n"
                          "                    PostgreSQL database (postgresql://HOST/DB or\n"
                          "                    \"host=HOST dbname=DB\"; the password in ~/.pgpass or\n"
                          "                    PGPASSWORD, never in CONNECTION), verify the counts,\n"
                          "                    then make the settings name it, and end\n"
                          "  --report-summary  print the booked calls per type and the total price\n"
                          "  --report outgoing --from DD.MM.YYYY --to DD.MM.YYYY --pdf FILE [--detail]\n"
                          "      [--extension EXT] [--line NUMBER] [--room ROOM] [--account NAME]\n"
                          "      [--dialled PREFIXES] [--except NUMBERS] [--mail-to ADDRESS]\n"
                          "                    write the outgoing call report as its window prints\n"
                          "                    it, as a PDF file, and end; with --mail-to the PDF is\n"
                          "                    mailed through the alarm mail settings too\n"
                          "  --language NAME   the interface language, kept for the next starts:\n"
                          "                    english (writes language.ini into DIR) or serbian\n"
                          "                    (removes it: the built-in texts); the report\n"
                          "                    templates follow, edited ones are kept\n"
                          "  --help            this text\n")
        .arg(executableName);
}

QString CommandLine::missingDisplay()
{
    // Only the platform name before the first ':' counts, so options after it (as in "xcb:...")
    // are ignored.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // With no platform set, either X11 or Wayland is enough. "xcb" needs DISPLAY, and any name
    // starting with "wayland" needs WAYLAND_DISPLAY. Any other platform, such as offscreen, is
    // taken as able to draw, and the function returns an empty string.
    const bool reachable = platform.isEmpty()                              ? x11 || wayland
                           : platform == QLatin1String("xcb")              ? x11
                           : platform.startsWith(QLatin1String("wayland")) ? wayland
                                                                           : true;
    if (reachable)
        return QString();
    return QStringLiteral("There is no display (DISPLAY and WAYLAND_DISPLAY are not set), so the window cannot "
                          "open.\nVelmora --headless reads the exchange without a window; --report writes a report "
                          "without one.\n");
}

} // namespace velmora
