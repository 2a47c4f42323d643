// The login over a real encrypted call database: the built-in Supervisor,
// operators of the table, the wrong tries counted to the end of the program,
// and how a fresh install starts.
#include "dbtestsupport.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/login.h"
#include "core/desk/operators.h"
#include "core/foundation/operatorsession.h"

#include <vector>

namespace velmora {
namespace {

using R = Login::Result;

// One typed attempt: the name and password handed to attempt, the result it must return, and the
// wrong-try count expected right after it. The count runs across the whole case and a successful
// login does not lower it, so in "two wrong tries, then the password" the third try still expects
// 2.
struct Try
{
    const char *name;
    const char *password;
    R expected;
    int wrongTries;
};

// One scenario run against a fresh Login and OperatorSession. After the last try, the session must
// hold operatorName (empty when nobody logged in) and rights. The table expects 9 for Supervisor
// or an operator saved with the supervisor flag, 0 for a plain operator, and 1 for nobody.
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
        // The fixture opens m_db. After a fatal failure there, saving operators would only add
        // noise, so SetUp stops.
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // An empty first field in the edit adds a new row rather than renaming one.
        Operators ops(m_db);
        ASSERT_EQ(ops.save({QString(), QStringLiteral("Ana"), QStringLiteral("ana1"), false}),
                  Operators::SaveResult::Saved);
        // Šef's password keeps its surrounding blanks. In the table, "  glavni  " logs in while
        // "glavni" counts as a wrong try.
        ASSERT_EQ(ops.save({QString(), QStringLiteral("Šef"), QStringLiteral("  glavni  "), true}),
                  Operators::SaveResult::Saved);
    }
};

TEST_F(LoginTest, LoginTable)
{
    // Supervisor and any unknown name end the program on the first wrong try, with the count left
    // at 0. A known operator's wrong password gets TryAgain until the third wrong try, whichever
    // names the tries used. Names match in any letter case, except Supervisor's, while passwords
    // match byte for byte.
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
        // A new session and Login per case, so wrong tries and a logged-in name never leak into
        // the next case.
        OperatorSession session;
        Login login(m_db, session);
        for (const Try &t : c.tries) {
            // fromUtf8, since "Šef" is not ASCII.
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
    // With the database closed, table operators cannot be found, so Ana ends at once. Supervisor
    // still logs in, because its password is checked apart from the users table.
    m_db.close();
    OperatorSession session;
    EXPECT_EQ(Login(m_db, session).attempt(QStringLiteral("Ana"), QStringLiteral("ana1")), R::EndProgram);
    // A second Login over the same session: the first attempt's EndProgram left the session free
    // for it.
    EXPECT_EQ(Login(m_db, session).attempt(QStringLiteral("Supervisor"), QStringLiteral("k71-m")), R::LoggedIn);
    EXPECT_EQ(session.name(), QStringLiteral("Supervisor"));
}

TEST_F(LoginTest, FreshInstallStartsAsSupervisor)
{
    // Per the table, startOperator makes a session Supervisor only when the users table is empty,
    // the Login setting is off or missing, and the session starts with an empty name. Every other
    // case leaves nobody, with rights 1.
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
        {"a stored name that is no operator is nobody, not Supervisor", "0", false, "Demo", "", 1},
    };
    for (const auto &c : cases) {
        // Settings persist between cases, so each case writes or removes the Login key explicitly.
        if (c.loginSetting)
            set("Startup", "Login", c.loginSetting);
        else
            settings().DeleteIniValue(QStringLiteral("Startup"), QStringLiteral("Login"), settings().AppIniFileName());
        // Removes the SetUp operators as well, so only operatorsInTable decides whether the table
        // has rows.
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

// A name the settings kept goes on only as the built-in Supervisor or as an
// operator of the table, with the table's rights; the stored rights count
// for nothing.
TEST_F(LoginTest, StoredNameGoesOnOnlyAsAnOperatorWithItsRights)
{
    // The stored rights never survive: Ana stored with 9 ends at the row's 0, and Šef stored with
    // 1 ends at 9 from its supervisor flag.
    const struct
    {
        const char *what;
        const char *stored;
        int storedRights;
        bool databaseOpen;
        const char *expected;
        int rights;
    } cases[] = {
        {"Supervisor, whatever the stored rights", "Supervisor", 0, true, "Supervisor", 9},
        {"Supervisor without the database", "Supervisor", 1, false, "Supervisor", 9},
        {"an operator gets the rights of the row", "Ana", 9, true, "Ana", 0},
        {"an operator marked Supervisor", "Šef", 1, true, "Šef", 9},
        {"the stored name of the row, whatever its letters", "aNA", 9, true, "Ana", 0},
        {"a name that is no operator logs nobody in", "Demo", 9, true, "", 1},
        {"Supervisor is a name of its own letters", "supervisor", 9, true, "", 1},
        {"without the database nobody is known", "Ana", 9, false, "", 1},
    };
    for (const auto &c : cases) {
        // The database is toggled only when a case needs the other state, and it is reopened with
        // the key "k".
        if (c.databaseOpen != m_db.isOpen()) {
            if (c.databaseOpen)
                ASSERT_EQ(m_db.open(dbLocation(), QStringLiteral("k")), db::OpenError::None);
            else
                m_db.close();
        }
        OperatorSession session;
        session.set(QString::fromUtf8(c.stored), c.storedRights);
        startOperator(m_db, session);
        EXPECT_EQ(session.name(), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(session.rights(), c.rights) << c.what;
    }
    // With every operator gone and the login off, a stored stranger still
    // gets the login, not the fresh install's Supervisor.
    ASSERT_EQ(m_db.open(dbLocation(), QStringLiteral("k")), db::OpenError::None);
    // Unlike the fresh install case, the session here starts with a name. Even with no operators
    // and login off, that name does not become Supervisor.
    m_db.exec(QStringLiteral("DELETE FROM users"));
    set("Startup", "Login", "0");
    OperatorSession session;
    session.set(QStringLiteral("Demo"), 9);
    startOperator(m_db, session);
    EXPECT_FALSE(session.loggedIn());
    EXPECT_EQ(session.rights(), 1);
}

// The start-up sequence opens the operator list after the database: a new
// database and settings file start as Supervisor, a table with operators
// leaves the name empty for the login, and a name kept in the settings goes
// on only as an operator of the table, with its rights.
TEST(LoginStartUp, StartUpOpensTheOperatorList)
{
    // Runs the whole Application start-up, which reads Username and Vaznost from the settings. The
    // outcomes match startOperator's: the row decides the rights, and a stranger becomes nobody.
    const struct
    {
        const char *what;
        bool withOperator;
        const char *storedName; // nullptr: not in the settings
        const char *storedRights;
        const char *expected;
        int rights;
    } cases[] = {
        {"fresh install", false, nullptr, nullptr, "Supervisor", 9},
        {"operators, nobody stored", true, nullptr, nullptr, "", 1},
        {"a stored stranger with full rights", false, "Demo", "9", "", 1},
        {"a stored stranger beside operators", true, "Demo", "9", "", 1},
        {"a stored operator with the row's rights", true, "Ana", "9", "Ana", 0},
    };
    for (const auto &c : cases) {
        // Each case gets its own site, so settings and database from one case do not reach the
        // next.
        test::TestSite site;
        ASSERT_TRUE(site.isValid());
        site.run().ShowErrorBoxes = false;
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0"));
        if (c.storedName) {
            settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("Username"), QString::fromUtf8(c.storedName));
            settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("Vaznost"), QString::fromUtf8(c.storedRights));
        }
        const QString file = AppFolder::file(QStringLiteral("telefon.mdb"));
        // The database must exist before startUp, which opens it with the default password.
        ASSERT_TRUE(db::createDatabase(file, db::CallDatabase::DefaultPassword));
        if (c.withOperator) {
            // The operator goes in over a separate connection limited to this block, before the
            // Application opens the same file.
            db::Connection conn;
            ASSERT_EQ(conn.open(file, db::CallDatabase::DefaultPassword), db::OpenError::None);
            Operators(conn).save({QString(), QStringLiteral("Ana"), QStringLiteral("ana1"), false});
        }
        Application app(site.site());
        ASSERT_EQ(app.startUp(), Application::StartResult::Running) << c.what;
        EXPECT_EQ(app.operatorSession().name(), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(app.operatorSession().rights(), c.rights) << c.what;
        // Shut down before the loop builds the next site.
        app.shutDown();
    }
}

} // namespace
} // namespace velmora
