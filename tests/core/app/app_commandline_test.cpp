/*
 * Checks CommandLine::parse on the /s and /t service switches through a table of cases, then the
 * long options, a full report request, rejected option sets and the help text. The last test runs
 * the built program with every display variable removed and expects it to end cleanly with exit
 * code 1. Each parameterised case is named after its name field, so a failure reports the case by
 * name.
 */
#include "core/app/commandline.h"
#include "processsupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::CommandLine;

namespace {

// One table row: the arguments, the expected serviceMode and the expected serviceSeconds. 1800 is
// the run length whenever no /t value is taken.
struct Case
{
    const char *name;
    QStringList args;
    bool service;
    int seconds;
};

class CommandLineCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(CommandLineCase, ServiceModeAndRunLength)
{
    const Case &c = GetParam();
    // Every case must also parse without errors, so a /t value that is not taken falls back to
    // 1800 silently.
    const CommandLine cl = CommandLine::parse(c.args);
    EXPECT_EQ(cl.serviceMode, c.service);
    EXPECT_EQ(cl.serviceSeconds, c.seconds);
    EXPECT_TRUE(cl.errors.isEmpty()) << cl.errors.join(u';').toStdString();
}

// From the cases: /t is read only after /s (/t 600 /s gives 1800), a glued /t600 and a single
// argument "/s /t 1200" both work, 600.5 rounds to 600 and 600.7 to 601, and any switch after the
// number drops it back to 1800. Long options after the number leave it at 600, and folder paths
// beginning with a slash are not read as switches.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineCase,
    ::testing::Values(
        Case{"Interactive", {}, false, 1800}, Case{"ServiceDefault", {"/s"}, true, 1800},
        Case{"ServiceSeconds", {"/s", "/t", "600"}, true, 600}, Case{"ServiceSecondsGlued", {"/s", "/t600"}, true, 600},
        Case{"SwitchesInOneArgument", {"/s /t 1200"}, true, 1200}, Case{"NotNumeric", {"/s", "/t", "abc"}, true, 1800},
        Case{"TextAfterTheNumber", {"/s", "/t", "600", "/x"}, true, 1800},
        Case{"RoundedHalfToEven", {"/s", "/t", "600.5"}, true, 600},
        Case{"RoundedUp", {"/s", "/t", "600.7"}, true, 601}, Case{"SwitchWithoutValue", {"/s", "/t"}, true, 1800},
        Case{"RunLengthWithoutService", {"/t", "600"}, false, 1800},
        Case{"ServiceAfterRunLength", {"/t", "600", "/s"}, true, 1800},
        Case{
            "LongOptionsDoNotFeedTheRunLength", {"/s", "/t", "600", "--home", "/srv/velmora", "--headless"}, true, 600},
        Case{"FolderNameIsNoSwitch", {"--home", "/srv/tmp"}, false, 1800},
        Case{"FolderNameInlineIsNoSwitch", {"--home=/srv/tmp"}, false, 1800}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(CommandLine, LongOptions)
{
    const CommandLine cl = CommandLine::parse(
        {"--home", "demo", "--headless", "--init-demo", "--demo-feed", "f.txt", "--report-summary", "--help"});
    EXPECT_EQ(cl.home, QStringLiteral("demo"));
    EXPECT_TRUE(cl.headless);
    EXPECT_TRUE(cl.initDemo);
    EXPECT_EQ(cl.demoFeed, QStringLiteral("f.txt"));
    EXPECT_TRUE(cl.reportSummary);
    EXPECT_TRUE(cl.help);
    EXPECT_TRUE(cl.errors.isEmpty());
}

TEST(CommandLine, ReportRequest)
{
    // Values are given both as a following argument and in the --to=value form.
    const CommandLine cl = CommandLine::parse({"--report", "outgoing",  "--from",   "01.03.2024",  "--to=31.03.2024",
                                               "--pdf",    "m.pdf",     "--detail", "--extension", "101",
                                               "--line",   "0115",      "--room",   "12",          "--account",
                                               "Ana",      "--dialled", "063,064",  "--except",    "0631",
                                               "--mail-to", "uprava@example.com"});
    EXPECT_TRUE(cl.errors.isEmpty());
    const velmora::ReportRequest &r = cl.report;
    EXPECT_EQ(r.mailTo, QStringLiteral("uprava@example.com"));
    EXPECT_EQ(r.name, QStringLiteral("outgoing"));
    EXPECT_EQ(r.from, QStringLiteral("01.03.2024"));
    EXPECT_EQ(r.to, QStringLiteral("31.03.2024"));
    EXPECT_EQ(r.pdf, QStringLiteral("m.pdf"));
    EXPECT_TRUE(r.detail);
    EXPECT_EQ(QStringList({r.extension, r.line, r.room, r.account, r.dialled, r.except}),
              QStringList({QStringLiteral("101"), QStringLiteral("0115"), QStringLiteral("12"), QStringLiteral("Ana"),
                           QStringLiteral("063,064"), QStringLiteral("0631")}));
    // A report name with none of the other report options gives exactly one error.
    EXPECT_EQ(CommandLine::parse({"--report", "outgoing"}).errors.size(), 1);
}

TEST(CommandLine, BadOptionsAreReported)
{
    EXPECT_EQ(CommandLine::parse({"--bogus"}).errors.size(), 1);
    // An option that needs a value but is given none counts as one error.
    EXPECT_EQ(CommandLine::parse({"--home"}).errors.size(), 1);
    // --force replaces a database key: never on its own or with another command.
    EXPECT_EQ(CommandLine::parse({"--force"}).errors.size(), 1);
    EXPECT_EQ(CommandLine::parse({"--headless", "--force"}).errors.size(), 1);
    // --force is accepted only together with --new-database, and stays false when it is not given.
    const CommandLine forced = CommandLine::parse({"--new-database", "--force"});
    EXPECT_TRUE(forced.errors.isEmpty());
    EXPECT_TRUE(forced.newDatabase && forced.force);
    EXPECT_FALSE(CommandLine::parse({"--new-database"}).force);
}

TEST(CommandLine, HelpListsTheOptions)
{
    const QString help = CommandLine::helpText(QStringLiteral("Velmora"));
    // Each option only has to appear somewhere in the help text.
    for (const char *option : {"/s", "/t", "--home", "--headless", "--help", "--init-demo", "--report-summary",
                               "--new-database", "--force", "--copy-database-to"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

} // namespace

namespace velmora::test {
namespace {

// A windowed start on a machine without a display says so and ends, instead
// of Qt aborting the process.
TEST(CommandLine, AWindowedStartWithoutADisplaySaysSoAndEndsWithExitCode1)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess p;
    // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, a windowed start has no platform
    // to use. It must end normally with code 1 and name --headless on standard error.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(velmoraExecutable(), {QStringLiteral("--home"), home.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("There is no display"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("--headless")));
}

} // namespace
} // namespace velmora::test
