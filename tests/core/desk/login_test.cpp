// The login over a real encrypted call database: the built-in Supervisor,
// operators of the table, the wrong tries counted to the end of the program,
// and how a fresh install starts.
#include "dbtestsupport.h"

#include "db/calldatabase.h"
#include "desk/application.h"
#include "desk/login.h"
#include "desk/operators.h"
#include "foundation/operatorsession.h"

#include <vector>

namespace velmora {
namespace {

using R = Login::Result;

struct Try
{
    const char *name;
    const char *password;
    R expected;
    int wrongTries;
};

struct LoginCase
{
    const char *what;
    std::vector<Try> tries;
    const char *operatorName; // the session afterwards
    int rights;
};

class LoginTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        Operators ops(m_db);
        ASSERT_EQ(ops.save({QString(), QStringLiteral("Ana"), QStringLiteral("ana1"), false}),
                  Operators::SaveResult::Saved);
        ASSERT_EQ(ops.save({QString(), QStringLiteral("Šef"), QStringLiteral("  glavni  "), true}),
                  Operators::SaveResult::Saved);
    }
};

TEST_F(LoginTest, LoginTable)
{
    const LoginCase cases[] = {
        {"Supervisor with its password", {{"Supervisor", "k71-m", R::LoggedIn, 0}}, "Supervisor", 9},
        {"Supervisor with a wrong password ends at once", {{"Supervisor", "ana1", R::EndProgram, 0}}, "", 1},
        {"Supervisor is a name of its own letters", {{"supervisor", "k71-m", R::EndProgram, 0}}, "", 1},
        {"an unknown name ends at once", {{"Marko", "ana1", R::EndProgram, 0}}, "", 1},
        {"an operator with the password", {{"Ana", "ana1", R::LoggedIn, 0}}, "Ana", 0},
        {"the stored name, whatever letters were typed", {{"aNA", "ana1", R::LoggedIn, 0}}, "Ana", 0},
        {"the password is exact", {{"Ana", "ANA1", R::TryAgain, 1}, {"Ana", " ana1", R::TryAgain, 2}}, "", 1},
        {"two wrong tries, then the password",
         {{"Ana", "x", R::TryAgain, 1}, {"Ana", "y", R::TryAgain, 2}, {"Ana", "ana1", R::LoggedIn, 2}},
         "Ana",
         0},
        {"the third wrong try ends",
         {{"Ana", "x", R::TryAgain, 1}, {"Ana", "y", R::TryAgain, 2}, {"Ana", "z", R::EndProgram, 3}},
         "",
         1},
        {"wrong tries count across names",
         {{"Ana", "x", R::TryAgain, 1}, {"Šef", "x", R::TryAgain, 2}, {"Šef", "glavni", R::EndProgram, 3}},
         "",
         1},
        {"a four-character password among blanks, as typed", {{"Šef", "  glavni  ", R::LoggedIn, 0}}, "Šef", 9},
    };
    for (const LoginCase &c : cases) {
        OperatorSession session;
        Login login(m_db, session);
        for (const Try &t : c.tries) {
            EXPECT_EQ(login.attempt(QString::fromUtf8(t.name), QString::fromUtf8(t.password)), t.expected)
                << c.what << ": " << t.name << "/" << t.password;
            EXPECT_EQ(login.wrongTries(), t.wrongTries) << c.what;
        }
        EXPECT_EQ(session.name(), QString::fromUtf8(c.operatorName)) << c.what;
        EXPECT_EQ(session.rights(), c.rights) << c.what;
    }
}

TEST_F(LoginTest, WithoutTheDatabaseOnlySupervisorLogsIn)
{
    m_db.close();
    OperatorSession session;
    EXPECT_EQ(Login(m_db, session).attempt(QStringLiteral("Ana"), QStringLiteral("ana1")), R::EndProgram);
    EXPECT_EQ(Login(m_db, session).attempt(QStringLiteral("Supervisor"), QStringLiteral("k71-m")), R::LoggedIn);
    EXPECT_EQ(session.name(), QStringLiteral("Supervisor"));
}

TEST_F(LoginTest, FreshInstallStartsAsSupervisor)
{
    const struct
    {
        const char *what;
        const char *loginSetting; // nullptr: not in the settings
        bool operatorsInTable;
        const char *nameAtStart;
        const char *expected;
        int rights;
    } cases[] = {
        {"no operators, login off by default", nullptr, false, "", "Supervisor", 9},
        {"no operators, login off", "0", false, "", "Supervisor", 9},
        {"no operators, login on", "1", false, "", "", 1},
        {"operators in the table", "0", true, "", "", 1},
        {"a name from the settings stays", "0", false, "Demo", "Demo", 1},
    };
    for (const auto &c : cases) {
        if (c.loginSetting)
            set("Startup", "Login", c.loginSetting);
        else
            settings().DeleteIniValue(QStringLiteral("Startup"), QStringLiteral("Login"), settings().AppIniFileName());
        m_db.exec(QStringLiteral("DELETE FROM users"));
        if (c.operatorsInTable)
            Operators(m_db).save({QString(), QStringLiteral("Ana"), QStringLiteral("ana1"), false});
        OperatorSession session;
        session.set(QString::fromUtf8(c.nameAtStart), 1);
        startOperator(m_db, session);
        EXPECT_EQ(session.name(), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(session.rights(), c.rights) << c.what;
    }
}

// The start-up sequence opens the operator list after the database: a new
// database and settings file start as Supervisor, a table with operators
// leaves the name empty for the login.
TEST(LoginStartUp, StartUpOpensTheOperatorList)
{
    for (const bool withOperator : {false, true}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        AppFolder::init(QStringLiteral("Velmora"), dir.path());
        settings().setAppIniFileName(AppFolder::settingsFilePath());
        RunContextOwner run;
        run.edit().ShowErrorBoxes = false;
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0"));
        const QString file = AppFolder::file(QStringLiteral("telefon.mdb"));
        ASSERT_TRUE(db::createDatabase(file, db::CallDatabase::DefaultPassword));
        if (withOperator) {
            db::Connection conn;
            ASSERT_EQ(conn.open(file, db::CallDatabase::DefaultPassword), db::OpenError::None);
            Operators(conn).save({QString(), QStringLiteral("Ana"), QStringLiteral("ana1"), false});
        }
        Application app;
        ASSERT_EQ(app.startUp(), Application::StartResult::Running);
        EXPECT_EQ(app.operatorSession().name(), withOperator ? QString() : QStringLiteral("Supervisor"));
        EXPECT_EQ(app.operatorSession().rights(), withOperator ? 1 : 9);
        app.shutDown();
    }
}

} // namespace
} // namespace velmora
