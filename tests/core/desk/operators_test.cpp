// The operator list over a real encrypted call database: the editor's save
// rules, hashes in the table, the upgrade of an older plain password, the
// password change and the reset after the last operator is deleted.
#include "dbtestsupport.h"

#include "core/desk/operators.h"
#include "core/desk/passwordhash.h"
#include "core/foundation/settingkeys.h"

namespace velmora {
namespace {

class OperatorsTest : public test::DatabaseFolderTest
{
protected:
    // Reads the raw column. "<no row>" tells a missing operator apart from an empty or null
    // password.
    QString storedPassword(const QString &name)
    {
        db::Statement q = m_db.prepare(QStringLiteral("SELECT password FROM users WHERE username = ?"));
        q.bind(1, name);
        return q.next() ? q.text(0) : QStringLiteral("<no row>");
    }
    // Writes the row directly, bypassing Operators, so the password stays plain as in an older
    // table.
    void insertPlain(const QString &name, const QString &password, int rights)
    {
        m_db.prepare(QStringLiteral("INSERT INTO users (username, password, vaznost) VALUES (?, ?, ?)"))
            .bind(1, name)
            .bind(2, password)
            .bind(3, rights)
            .run();
    }
    // An empty first field means a new operator, not an edit.
    Operators::SaveResult add(const QString &name, const QString &password, bool supervisor = false)
    {
        return Operators(m_db).save({QString(), name, password, supervisor});
    }
};

// The cases run in order on one table. The Bojan saved by "four characters" is the one renamed in
// the last case.
TEST_F(OperatorsTest, SaveRules)
{
    ASSERT_EQ(add(QStringLiteral("Ana"), QStringLiteral("lozinka")), Operators::SaveResult::Saved);
    const struct
    {
        const char *what;
        Operators::Edit edit;
        Operators::SaveResult expected;
    } cases[] = {
        {"three characters", {{}, "Bojan", "abc", false}, Operators::SaveResult::PasswordTooShort},
        {"four characters", {{}, "Bojan", "abcd", false}, Operators::SaveResult::Saved},
        {"three characters among blanks", {{}, "Ceca", "  abc  ", false}, Operators::SaveResult::PasswordTooShort},
        {"four characters among blanks", {{}, "Ceca", " a b ", false}, Operators::SaveResult::PasswordTooShort},
        {"four characters with blanks around", {{}, "Ceca", "  abcd  ", false}, Operators::SaveResult::Saved},
        {"no name", {{}, "   ", "abcdef", false}, Operators::SaveResult::PasswordTooShort},
        {"a name that exists", {{}, "Ana", "abcdef", false}, Operators::SaveResult::NameTaken},
        {"a name that exists in other letters", {{}, "ANA", "abcdef", true}, Operators::SaveResult::NameTaken},
        {"editing one's name to an existing one is not checked",
         {"Bojan", "Ana", "novaLozinka", false},
         Operators::SaveResult::Saved},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Operators(m_db).save(c.edit), c.expected) << c.what;

    QStringList names;
    for (const OperatorEntry &e : Operators(m_db).list())
        names << e.name;
    // Ana, then the renamed Bojan as a second Ana, then Ceca. No other case saved a row.
    EXPECT_EQ(names, (QStringList{"Ana", "Ana", "Ceca"}));
}

TEST_F(OperatorsTest, TheTableHoldsHashesNeverPasswords)
{
    ASSERT_EQ(add(QStringLiteral("Ana"), QStringLiteral("tajna1")), Operators::SaveResult::Saved);
    ASSERT_EQ(add(QStringLiteral("Bojan"), QStringLiteral("tajna1"), true), Operators::SaveResult::Saved);

    const QString ana = storedPassword(QStringLiteral("Ana"));
    const QString bojan = storedPassword(QStringLiteral("Bojan"));
    for (const QString &stored : {ana, bojan}) {
        // An argon2id string, so the password is never kept in plain form.
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("tajna1")));
        EXPECT_TRUE(verifyPassword(stored, QStringLiteral("tajna1")));
        EXPECT_FALSE(verifyPassword(stored, QStringLiteral("tajna2")));
    }
    // Salted: one password, two hashes.
    EXPECT_NE(ana, bojan);

    const QList<OperatorEntry> rows = Operators(m_db).list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].supervisor());
    EXPECT_TRUE(rows[1].supervisor());
    // The supervisor flag is stored as SupervisorRights in the row.
    EXPECT_EQ(rows[1].rights, SupervisorRights);

    // An edit stores the new password's hash.
    ASSERT_EQ(Operators(m_db).save({QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("druga22"), false}),
              Operators::SaveResult::Saved);
    const QString edited = storedPassword(QStringLiteral("Ana"));
    EXPECT_TRUE(isPasswordHash(edited));
    EXPECT_TRUE(verifyPassword(edited, QStringLiteral("druga22")));
}

TEST_F(OperatorsTest, AnOldPlainPasswordIsReplacedByItsHashAtLogin)
{
    insertPlain(QStringLiteral("Stari"), QStringLiteral("plain1"), 9);
    Operators ops(m_db);

    EXPECT_EQ(ops.checkPassword(QStringLiteral("Stari"), QStringLiteral("wrong1")), Operators::Check::Wrong);
    // A wrong check leaves the plain value untouched.
    EXPECT_EQ(storedPassword(QStringLiteral("Stari")), QStringLiteral("plain1"));

    OperatorEntry found;
    // Looked up in any letter case. found receives the stored name and the row's rights, and the
    // right password replaces the plain value with its hash.
    EXPECT_EQ(ops.checkPassword(QStringLiteral("stari"), QStringLiteral("plain1"), &found), Operators::Check::Right);
    EXPECT_EQ(found.name, QStringLiteral("Stari"));
    EXPECT_EQ(found.rights, 9);
    const QString upgraded = storedPassword(QStringLiteral("Stari"));
    EXPECT_TRUE(isPasswordHash(upgraded)) << upgraded.toStdString();
    EXPECT_FALSE(upgraded.contains(QStringLiteral("plain1")));

    // The next login goes through the hash.
    EXPECT_EQ(ops.checkPassword(QStringLiteral("Stari"), QStringLiteral("plain1")), Operators::Check::Right);
    EXPECT_EQ(ops.checkPassword(QStringLiteral("Stari"), QStringLiteral("Plain1")), Operators::Check::Wrong);
    // Checks through the hash do not rewrite it.
    EXPECT_EQ(storedPassword(QStringLiteral("Stari")), upgraded);

    // A null password of an older table opens nothing, not even an empty one.
    m_db.exec(QStringLiteral("INSERT INTO users (username, vaznost) VALUES ('Prazan', 9)"));
    // A null password matches nothing, not even an empty string.
    EXPECT_EQ(ops.checkPassword(QStringLiteral("Prazan"), QString()), Operators::Check::Wrong);
    // Unknown is kept apart from Wrong when no row has the name.
    EXPECT_EQ(ops.checkPassword(QStringLiteral("Niko"), QStringLiteral("plain1")), Operators::Check::Unknown);
}

TEST_F(OperatorsTest, NamesAreBoundNeverPastedIntoTheStatement)
{
    // The quotes are stored and found as literal text in the name.
    const QString quoted = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(add(quoted, QStringLiteral("abcd")), Operators::SaveResult::Saved);
    add(QStringLiteral("Ana"), QStringLiteral("abcd"));
    EXPECT_EQ(Operators(m_db).checkPassword(QStringLiteral("' OR 1=1 --"), QStringLiteral("abcd")),
              Operators::Check::Unknown);
    ASSERT_TRUE(Operators(m_db).find(quoted));
    EXPECT_EQ(Operators(m_db).find(quoted)->name, quoted);
    Operators(m_db).remove(quoted);
    // Removing the quoted name leaves only Ana.
    EXPECT_EQ(Operators(m_db).count(), 1);
}

TEST_F(OperatorsTest, DeletingTheLastOperatorResetsTheLoginSettings)
{
    set("Startup", "Login", "1");
    set("Startup", "Username", "Ana");
    set("Startup", "Vaznost", "0");
    add(QStringLiteral("Ana"), QStringLiteral("abcd"));
    add(QStringLiteral("Bojan"), QStringLiteral("abcd"));

    Operators(m_db).remove(QStringLiteral("Bojan"));
    // Removing one of two operators leaves the login settings as they were.
    EXPECT_TRUE(keys::startup::Login.on());
    EXPECT_EQ(keys::startup::UserName.text(), QStringLiteral("Ana"));

    Operators(m_db).remove(QStringLiteral("Ana"));
    EXPECT_EQ(Operators(m_db).count(), 0);
    // With the table empty, the settings are reset to login off, user Supervisor and rights 9.
    EXPECT_EQ(keys::startup::Login.text(), QStringLiteral("0"));
    EXPECT_EQ(keys::startup::UserName.text(), QStringLiteral("Supervisor"));
    EXPECT_EQ(keys::startup::Rights.text(), QStringLiteral("9"));
}

TEST_F(OperatorsTest, PasswordChange)
{
    add(QStringLiteral("Ana"), QStringLiteral("stara1"));
    using PC = Operators::PasswordChange;
    const struct
    {
        const char *what;
        const char *operatorName, *oldPassword, *newPassword, *confirmation;
        // In this table, an unknown name gives NotFound. A new password under four characters
        // gives TooShort, even when the old one is right. A wrong old password or a mismatched
        // confirmation gives NotChanged.
        PC expected;
    } cases[] = {
        {"an operator outside the table", "Marko", "stara1", "nova12", "nova12", PC::NotFound},
        {"a new password of three characters", "Ana", "stara1", "abc", "abc", PC::TooShort},
        {"a wrong old password", "Ana", "stara2", "nova12", "nova12", PC::NotChanged},
        {"a confirmation that differs", "Ana", "stara1", "nova12", "nova13", PC::NotChanged},
        {"all right", "Ana", "stara1", "nova12", "nova12", PC::Changed},
        {"the old password no longer works", "Ana", "stara1", "nova34", "nova34", PC::NotChanged},
    };
    // The cases run in order on one row: once "all right" has changed the password, "stara1"
    // fails, so nova34 is never stored.
    for (const auto &c : cases) {
        EXPECT_EQ(Operators(m_db).changePassword(QString::fromUtf8(c.operatorName), QString::fromUtf8(c.oldPassword),
                                                 QString::fromUtf8(c.newPassword), QString::fromUtf8(c.confirmation)),
                  c.expected)
            << c.what;
    }
    const QString stored = storedPassword(QStringLiteral("Ana"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("nova12")));
    EXPECT_EQ(passwordChangeMessage(PC::NotFound), QStringLiteral("Ne mozete promeniti password"));
    EXPECT_EQ(passwordChangeMessage(PC::Changed), QStringLiteral("Password je promenjen"));
    EXPECT_EQ(passwordChangeMessage(PC::NotChanged), QStringLiteral("!!! Password nije promenjen"));
    EXPECT_EQ(saveMessage(Operators::SaveResult::NameTaken), QStringLiteral("Operater pod tim imenom postoji"));
}

TEST_F(OperatorsTest, SupervisorPasswordLivesInItsSettingAsAHash)
{
    // Supervisor starts with the default password, matched in exact letter case.
    EXPECT_TRUE(supervisorPasswordIsDefault());
    EXPECT_TRUE(supervisorPasswordMatches(QStringLiteral("k71-m")));
    EXPECT_FALSE(supervisorPasswordMatches(QStringLiteral("K71-m")));

    using PC = Operators::PasswordChange;
    Operators ops(m_db);
    EXPECT_EQ(ops.changePassword(SupervisorName, QStringLiteral("pogresna"), QStringLiteral("Nova-123"),
                                 QStringLiteral("Nova-123")),
              PC::NotChanged);
    // A failed change leaves the default in place.
    EXPECT_TRUE(supervisorPasswordIsDefault());
    EXPECT_EQ(ops.changePassword(SupervisorName, QStringLiteral("k71-m"), QStringLiteral("Nova-123"),
                                 QStringLiteral("Nova-123")),
              PC::Changed);

    EXPECT_FALSE(supervisorPasswordIsDefault());
    // The new password is kept only as a hash under SupervisorPasswordHash.
    const QString stored =
        settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("SupervisorPasswordHash"), QString());
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Nova-123")));
    EXPECT_TRUE(supervisorPasswordMatches(QStringLiteral("Nova-123")));
    EXPECT_FALSE(supervisorPasswordMatches(QStringLiteral("k71-m")));

    // A plain value written into the settings by hand is hashed at its first use.
    set("Startup", "SupervisorPasswordHash", "rucno11");
    // A plain value in that setting matches once and is then replaced by its hash. The second
    // check goes through the hash.
    EXPECT_TRUE(supervisorPasswordMatches(QStringLiteral("rucno11")));
    EXPECT_TRUE(isPasswordHash(keys::startup::SupervisorPasswordHash.text()));
    EXPECT_TRUE(supervisorPasswordMatches(QStringLiteral("rucno11")));
}

} // namespace
} // namespace velmora
