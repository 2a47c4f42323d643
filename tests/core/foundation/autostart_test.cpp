/*
 * Checks the autostart entry. Each test points XDG_CONFIG_HOME at a config folder inside the
 * temporary app folder, so every entry is written under config/autostart there. The tests cover
 * writing, reading and deleting the Exec value, and show that isEnabled holds only when the entry
 * starts this very program. They also check how Exec lines are quoted and read back, and which
 * entries read as switched off. SetUp saves the variable and TearDown restores it, so each test
 * leaves the environment as it found it.
 */
#include "tempfolder.h"

#include "core/foundation/autostart.h"

#include <QFileInfo>

namespace velmora::test {
namespace {

class AutoStartTest : public TempAppFolder
{
protected:
    void SetUp() override
    {
        TempAppFolder::SetUp();
        // Both the value and whether it was set are kept, so TearDown can restore an unset
        // variable as unset rather than as empty.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // An absolute path inside the temp folder, so entries never reach the user's real
        // autostart folder; a relative value would be ignored, as the last test shows.
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
    }
    void TearDown() override
    {
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QByteArray m_oldConfig;
    bool m_hadConfig = false;
};

TEST_F(AutoStartTest, WriteReadDeleteEntry)
{
    const QString entry = path("config/autostart/Velmora.desktop");
    EXPECT_EQ(AutoStart::entryPath("Velmora"), entry);
    EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), QString());
    EXPECT_FALSE(AutoStart::isEnabled());

    ASSERT_TRUE(AutoStart::setEnabled(true));
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), AutoStart::thisProgram());
    // The program path is the site folder plus /Velmora.
    EXPECT_EQ(AutoStart::thisProgram(), site().folder() + "/Velmora");
    EXPECT_TRUE(AutoStart::isEnabled());
    EXPECT_TRUE(readBytes(entry).contains("[Desktop Entry]\nType=Application\n"));

    // An entry that starts the program from another folder leaves the box
    // unchecked.
    ASSERT_TRUE(AutoStart::WriteRunValue("Velmora", "/opt/other/Velmora"));
    EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), "/opt/other/Velmora");
    EXPECT_FALSE(AutoStart::isEnabled());

    ASSERT_TRUE(AutoStart::setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), QString());
    // Deleting an entry that is already gone still reports success.
    EXPECT_TRUE(AutoStart::DeleteRunValue("Velmora")) << "deleting a missing entry";
}

TEST_F(AutoStartTest, ExecPathsAreQuotedAndReadBack)
{
    struct Case
    {
        QString path;
        QString exec;
    };
    // Plain paths stay as they are, and a space puts the whole path in double quotes. A % is
    // doubled without quoting. Inside quotes, each of $, ` and " is preceded by two backslashes,
    // and one backslash becomes four. Non-ASCII letters pass unchanged, and every case must read
    // back to the same path.
    const Case cases[] = {
        {"/opt/velmora/Velmora", "/opt/velmora/Velmora"},
        {"/home/ana/Call Accounting/Velmora", "\"/home/ana/Call Accounting/Velmora\""},
        {"/srv/100%/Velmora", "/srv/100%%/Velmora"},
        {"/srv/a$b`c\"d/Velmora", "\"/srv/a\\\\$b\\\\`c\\\\\"d/Velmora\""},
        {"/srv/back\\slash/Velmora", "\"/srv/back\\\\\\\\slash/Velmora\""},
        {QStringLiteral("/srv/Računi (stari)/Velmora"), QStringLiteral("\"/srv/Računi (stari)/Velmora\"")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AutoStart::execLine(c.path), c.exec) << c.path.toStdString();
        EXPECT_EQ(AutoStart::programFromExecLine(c.exec), c.path) << c.path.toStdString();
        ASSERT_TRUE(AutoStart::WriteRunValue("Velmora", c.path));
        EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), c.path) << c.path.toStdString();
    }
    // Only the first argument is the program; the /s after it is dropped.
    EXPECT_EQ(AutoStart::programFromExecLine("/usr/bin/Velmora /s"), "/usr/bin/Velmora");
    EXPECT_EQ(AutoStart::programFromExecLine("\"/usr/bin/Velmora"), QString()) << "unclosed quote";
}

TEST_F(AutoStartTest, SwitchedOffEntryReadsEmpty)
{
    struct Case
    {
        const char *content;
        const char *expected;
    };
    // Hidden=true or X-GNOME-Autostart-enabled=false switch the entry off, and a missing Exec or
    // one outside [Desktop Entry] reads empty. Comment lines are skipped and spaces around the key
    // and = are trimmed.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/opt/Velmora\nHidden=true\n", ""},
        {"[Desktop Entry]\nExec=/opt/Velmora\nX-GNOME-Autostart-enabled=false\n", ""},
        {"[Desktop Entry]\nName=Velmora\n", ""},
        {"[Other]\nExec=/opt/Velmora\n", ""},
        {"# ručno\n[Desktop Entry]\n Exec = /opt/Velmora\n", "/opt/Velmora"},
    };
    // The folder is made here because this test writes entries directly, not through setEnabled.
    ASSERT_TRUE(QDir().mkpath(path("config/autostart")));
    for (const Case &c : cases) {
        writeBytes(AutoStart::entryPath("Velmora"), c.content);
        EXPECT_EQ(AutoStart::ReadRunValue("Velmora"), QString::fromLatin1(c.expected)) << c.content;
    }
}

TEST_F(AutoStartTest, RelativeConfigHomeIsIgnored)
{
    // A relative value falls back to .config under the home folder, the same as no value at all.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AutoStart::folder(), QDir::homePath() + "/.config/autostart");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutoStart::folder(), QDir::homePath() + "/.config/autostart");
}

} // namespace
} // namespace velmora::test
