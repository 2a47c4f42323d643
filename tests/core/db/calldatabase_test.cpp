#include "dbtest.h"

#include "core/db/calldatabase.h"
#include "core/db/compaction.h"
#include "core/db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::db;
using velmora::db::test::DbTest;

namespace {

class CallDatabaseTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(createDatabase(dbPath(), CallDatabase::DefaultPassword));
    }

    static qint64 count(Connection &conn, const QString &sql)
    {
        Statement q = conn.prepare(sql);
        return q.next() ? q.integer(0) : -1;
    }

    // Many calls, then most of them deleted: free pages for compaction.
    void fill(Connection &conn)
    {
        Transaction t(conn);
        for (int i = 0; i < 3000; ++i) {
            Statement &insert = conn.cached(QStringLiteral("INSERT INTO Log (Broj, Lokal, Trajanje) VALUES (?, ?, ?)"));
            insert.bind(1, QStringLiteral("06%1'%;--").arg(i, 8, 10, QLatin1Char('0')))
                .bind(2, QString::number(100 + i % 50))
                .bind(3, QStringLiteral("00:01'23"))
                .run();
        }
        conn.exec(QStringLiteral("DELETE FROM Log WHERE ID > 500"));
        conn.exec(QStringLiteral("INSERT INTO Incoming (Broj) VALUES ('0114')"));
        t.commit();
    }
};

TEST_F(CallDatabaseTest, OpensTheConfiguredFileWithTheDefaultPassword)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    CallDatabase db;
    EXPECT_EQ(CallDatabase::configuredPath(), AppFolder::file(QStringLiteral("telefon.mdb")));
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_TRUE(db.isOpen());
    db.main().exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('0113')"));
    EXPECT_EQ(count(db.second(), QStringLiteral("SELECT count(*) FROM Log")), 1);

    const QString moved = path(QStringLiteral("data/calls.db"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data"))));
    db.close();
    ASSERT_TRUE(QFile::rename(dbPath(), moved));
    EXPECT_EQ(db.open(), OpenError::FileMissing);
    EXPECT_FALSE(db.isOpen());
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), moved);
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QStringLiteral("other"));
    EXPECT_EQ(db.open(), OpenError::WrongKey);
    EXPECT_FALSE(db.main().isOpen());
}

TEST_F(CallDatabaseTest, PasswordChangeReencryptsAndIsStored)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    CallDatabase db;
    ASSERT_EQ(db.open(), OpenError::None);
    db.main().exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('0113')"));
    ASSERT_TRUE(db.changePassword(QStringLiteral("n3w]; pass'")));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(count(db.second(), QStringLiteral("SELECT count(*) FROM Log")), 1);
    EXPECT_EQ(CallDatabase::configuredPassword(), QStringLiteral("n3w]; pass'"));
    db.close();

    Connection old;
    EXPECT_EQ(old.open(dbPath(), QStringLiteral("k71-m")), OpenError::WrongKey);
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log")), 1);
}

TEST_F(CallDatabaseTest, CompactionKeepsEveryRowAndTheKey)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    CallDatabase db;
    ASSERT_EQ(db.open(), OpenError::None);
    fill(db.main());
    db.close();
    const qint64 sizeBefore = QFileInfo(dbPath()).size();
    ASSERT_EQ(db.open(), OpenError::None);

    const CompactionResult result = db.compact();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log")), 500);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Incoming")), 1);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log WHERE Broj = '0600000007''%;--'")), 1);
    EXPECT_EQ(count(db.main(), QStringLiteral("PRAGMA user_version")), SchemaVersion);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Log_Datum_Trajanje'")),
              1);
    // The counter goes on after the deleted keys.
    db.main().exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('x')"));
    EXPECT_EQ(db.main().lastInsertId(), 3001);
    db.close();

    EXPECT_LT(QFileInfo(dbPath()).size(), sizeBefore);
    EXPECT_FALSE(fileBytes(dbPath()).contains("0600000007"));
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral(".compact.tmp")));
    Connection wrong;
    EXPECT_EQ(wrong.open(dbPath(), QStringLiteral("wrong")), OpenError::WrongKey);
}

TEST_F(CallDatabaseTest, CompactionOfAFileInUseLeavesItAlone)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    {
        CallDatabase db;
        ASSERT_EQ(db.open(), OpenError::None);
        fill(db.main());
    }
    Connection user;
    ASSERT_EQ(user.open(dbPath(), CallDatabase::DefaultPassword), OpenError::None);
    ASSERT_EQ(count(user, QStringLiteral("SELECT count(*) FROM Log")), 500);
    const QByteArray before = fileBytes(dbPath());

    const CompactionResult busy = compactDatabase(dbPath(), CallDatabase::DefaultPassword);
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.openError, OpenError::Locked);
    EXPECT_EQ(fileBytes(dbPath()), before);
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral(".compact.tmp")));
    EXPECT_EQ(count(user, QStringLiteral("SELECT count(*) FROM Log")), 500);
    user.close();

    // Wrong key and missing file: nothing is written either.
    EXPECT_EQ(compactDatabase(dbPath(), QStringLiteral("wrong")).openError, OpenError::WrongKey);
    EXPECT_EQ(compactDatabase(dbPath(QStringLiteral("none.mdb")), CallDatabase::DefaultPassword).openError,
              OpenError::FileMissing);
    EXPECT_EQ(fileBytes(dbPath()), before);
}

TEST_F(CallDatabaseTest, InterruptedCompactionLeavesAUsableDatabase)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    {
        CallDatabase db;
        ASSERT_EQ(db.open(), OpenError::None);
        fill(db.main());
    }
    // What a crash in the middle leaves behind: a half-written copy.
    QFile partial(dbPath() + QStringLiteral(".compact.tmp"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(4096, '\x5a'));
    partial.close();

    CallDatabase db;
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log")), 500);
    const CompactionResult result = db.compact();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log")), 500);
    EXPECT_FALSE(partial.exists());
}

TEST_F(CallDatabaseTest, OpenReportsLockedWhileCompactionHoldsTheFile)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password and compaction of the encrypted file
    QLockFile marker(Connection::compactionLockPath(dbPath()));
    ASSERT_TRUE(marker.tryLock(0));
    // The marker belongs to a live process; here, this one.
    Connection conn;
    EXPECT_EQ(conn.open(dbPath(), CallDatabase::DefaultPassword), OpenError::Locked);
    marker.unlock();
    EXPECT_EQ(conn.open(dbPath(), CallDatabase::DefaultPassword), OpenError::None);
}

// The key built into the program is told apart from a key of the file's
// own; a server database has no key of the program's at all.
TEST_F(CallDatabaseTest, TellsTheBuiltInKeyFromAKeyOfItsOwn)
{
    CallDatabase db;
    if (velmora::test::onServer()) {
        // The settings still name the built-in key: the server does not use it.
        ASSERT_EQ(db.open(dbLocation(), CallDatabase::DefaultPassword), OpenError::None);
        EXPECT_FALSE(db.usesBuiltInKey());
        return;
    }
    EXPECT_FALSE(db.usesBuiltInKey()) << "nothing open";
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_TRUE(db.usesBuiltInKey());
    const QString key = CallDatabase::newRandomKey();
    ASSERT_TRUE(db.changePassword(key));
    EXPECT_FALSE(db.usesBuiltInKey());
    db.close();
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_FALSE(db.usesBuiltInKey());

    // Another file keyed with the built-in key, opened by name.
    const QString other = dbPath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(createDatabase(other, CallDatabase::DefaultPassword));
    ASSERT_EQ(db.open(other, CallDatabase::DefaultPassword), OpenError::None);
    EXPECT_TRUE(db.usesBuiltInKey());
}

// The replaced key stays in a dated line of the settings; a change that
// cannot have the file to itself leaves the file, the key and the settings
// as they were.
TEST_F(CallDatabaseTest, PasswordChangeKeepsTheOldKeyAndFailsWholeWhileTheFileIsShared)
{
    VELMORA_FILE_ENGINE_ONLY(); // the password of the encrypted file
    const QString section = QStringLiteral("Startup");
    const QDateTime when(QDate(2026, 12, 13), QTime(17, 45, 0));
    EXPECT_EQ(CallDatabase::keepReplacedKey(QStringLiteral("first"), when),
              QStringLiteral("DatabasePassword-20261213-174500"));
    EXPECT_EQ(CallDatabase::keepReplacedKey(QStringLiteral("second"), when),
              QStringLiteral("DatabasePassword-20261213-174500-2"));
    EXPECT_EQ(settings().GetIniValue(section, QStringLiteral("DatabasePassword-20261213-174500"), QString()),
              QStringLiteral("first"));

    CallDatabase db;
    ASSERT_EQ(db.open(), OpenError::None);
    db.main().exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('0113')"));
    auto iniText = [] {
        QFile f(settings().AppIniFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        // Another program (a client instance) has the file open.
        Connection client;
        ASSERT_EQ(client.open(dbPath(), CallDatabase::DefaultPassword), OpenError::None);
        EXPECT_EQ(count(client, QStringLiteral("SELECT count(*) FROM Log")), 1);
        const QByteArray before = iniText();
        EXPECT_FALSE(db.changePassword(QStringLiteral("shared-new")));
        EXPECT_EQ(iniText(), before) << "the settings are as they were";
        EXPECT_EQ(CallDatabase::configuredPassword(), CallDatabase::DefaultPassword);
        EXPECT_EQ(count(client, QStringLiteral("SELECT count(*) FROM Log")), 1) << "the client reads on";
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(count(db.second(), QStringLiteral("SELECT count(*) FROM Log")), 1);
    }
    ASSERT_TRUE(db.changePassword(QStringLiteral("alone-new")));
    db.close();
    const QByteArray text = iniText();
    EXPECT_TRUE(text.contains("DatabasePassword=alone-new")) << text.toStdString();
    // The old key's line: the built-in key under a dated name.
    static const QRegularExpression kept(QStringLiteral("DatabasePassword-(\\d{8}-\\d{6})=k71-m"));
    EXPECT_TRUE(kept.match(QString::fromUtf8(text)).hasMatch()) << text.toStdString();
    Connection old;
    EXPECT_EQ(old.open(dbPath(), CallDatabase::DefaultPassword), OpenError::WrongKey);
    ASSERT_EQ(db.open(), OpenError::None);
    EXPECT_EQ(count(db.main(), QStringLiteral("SELECT count(*) FROM Log")), 1);
}

} // namespace
