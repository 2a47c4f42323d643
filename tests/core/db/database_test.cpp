/*
 * Exercises the database layer's Connection, Statement and Transaction on files built by
 * createWithCall, which gives each test a Log table holding one call. The tests check that bound
 * values come back literally, that the file on disk is encrypted, that every failed open leaves
 * its file as it was, that locks show as Locked, and that transactions nest through savepoints.
 * They also check that failing statements throw DbError without spoiling the connection and that
 * rekey changes the key. Branches and skips on onServer separate what holds for the local
 * encrypted file from what holds for a database server, such as a dropped connection and the
 * reader's lock.
 */
#include "dbtest.h"

#include "core/foundation/money.h"

#include <sqlcipher/sqlite3.h>

using namespace velmora;
using namespace velmora::db;
using velmora::db::test::DbTest;

namespace {

// The one key every file here is made and opened with; the open-error cases show that a key
// differing only in letter case is refused.
const QString Key = QStringLiteral("k71-m");

class DatabaseTest : public DbTest
{
protected:
    // Leaves a Log table with one row of ID 1; later tests count on that row, for example
    // expecting the next lastInsertId to be 2.
    void createWithCall(const QString &path, const QString &number)
    {
        Connection conn;
        // The third argument lets this open make a new file, while the two-argument open of a
        // missing file fails with FileMissing and creates nothing.
        ASSERT_EQ(conn.open(path, Key, true), OpenError::None) << conn.lastErrorText().toStdString();
        // Broj carries a declared width of 30 and Cena none, which the declaredWidth checks below
        // rely on.
        conn.exec(QStringLiteral("CREATE TABLE Log (ID INTEGER PRIMARY KEY AUTOINCREMENT, Broj TEXT(30), "
                                 "Cena INTEGER, Datum TEXT, naplaceno INTEGER)"));
        conn.prepare(QStringLiteral("INSERT INTO Log (Broj, Cena, Datum, naplaceno) VALUES (?, ?, ?, ?)"))
            .bind(1, number)
            .bind(2, Money::fromUnits(123456))
            .bind(3, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)))
            .bindBool(4, true)
            .run();
    }
};

TEST_F(DatabaseTest, ValuesRoundTripLiterallyAndTheFileIsEncrypted)
{
    // Quotes, percent, semicolon and a comment with DROP must pass through a bound parameter as
    // plain text; the trailing digits are the marker searched for in the raw file bytes.
    const QString number = QStringLiteral("0113'45\"%;-- DROP TABLE Log; 987654321");
    createWithCall(dbLocation(), number);

    // A server keeps no local file whose bytes could be read, so the encryption check runs only
    // against the file engine.
    if (!velmora::test::onServer()) {
        const QByteArray bytes = fileBytes(dbLocation());
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.contains("987654321"));
        // An unencrypted SQLite file starts with this header, so its absence shows the page data
        // is enciphered.
        EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    }

    Connection conn;
    ASSERT_EQ(conn.open(dbLocation(), Key), OpenError::None);
    Statement q = conn.prepare(QStringLiteral("SELECT * FROM Log WHERE Broj = ?"));
    q.bind(1, number);
    ASSERT_TRUE(q.next());
    // Column names are looked up regardless of letter case: "broj" finds Broj.
    EXPECT_EQ(q.text("broj"), number);
    EXPECT_EQ(q.money("Cena"), Money::fromUnits(123456));
    EXPECT_EQ(q.dateTime("Datum"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    // The date is stored as text in "yyyy-MM-dd HH:mm:ss" form; the leap day also checks that it
    // parses back to the same date.
    EXPECT_EQ(q.text("Datum"), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_TRUE(q.truth("naplaceno"));
    EXPECT_EQ(q.declaredType(q.columnIndex(QStringLiteral("Broj"))), QStringLiteral("TEXT(30)"));
    EXPECT_EQ(q.columnIndex(QStringLiteral("nope")), -1);
    // An unknown name gives -1 from columnIndex, but a value accessor given that name throws
    // instead of returning something empty.
    EXPECT_THROW(q.text(QStringLiteral("nope")), DbError);
    EXPECT_FALSE(q.next());
    // The width is the number in the declared type's parentheses; Cena's plain INTEGER has none
    // and gives 0.
    EXPECT_EQ(conn.declaredWidth(QStringLiteral("log"), QStringLiteral("broj")), 30);
    EXPECT_EQ(conn.declaredWidth(QStringLiteral("Log"), QStringLiteral("Cena")), 0);
    // NedostajeKolona is true when the column is absent; both it and PostojiTabela match names
    // regardless of case.
    EXPECT_FALSE(conn.NedostajeKolona(QStringLiteral("Log"), QStringLiteral("BROJ")));
    EXPECT_TRUE(conn.NedostajeKolona(QStringLiteral("Log"), QStringLiteral("AccCode")));
    EXPECT_TRUE(conn.PostojiTabela(QStringLiteral("LOG")));
    EXPECT_FALSE(conn.PostojiTabela(QStringLiteral("Incoming")));
}

TEST_F(DatabaseTest, OpenErrorsLeaveTheFileUntouched)
{
    VELMORA_FILE_ENGINE_ONLY();
    createWithCall(dbLocation(), QStringLiteral("123"));
    // Snapshot of the good database, to prove at the end that no failing case touched it.
    const QByteArray before = fileBytes(dbLocation());

    QFile text(dbLocation(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a text file, not a database.\r\n");
    text.close();
    QFile empty(dbLocation(QStringLiteral("empty.mdb")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    {
        // A plain, unencrypted database is not ours either.
        sqlite3 *plain = nullptr;
        // Opened without a key, so it is an ordinary unencrypted database, which must still be
        // refused.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbLocation(QStringLiteral("plain.mdb"))).constData(), &plain),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(plain, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(plain);
    }

    const struct
    {
        QString file;
        QString key;
        OpenError expected;
    } cases[] = {
        {QStringLiteral("telefon.mdb"), QStringLiteral("wrong"), OpenError::WrongKey},
        {QStringLiteral("telefon.mdb"), QStringLiteral("K71-M"), OpenError::WrongKey},
        {QStringLiteral("notes.mdb"), Key, OpenError::NotADatabase},
        {QStringLiteral("empty.mdb"), Key, OpenError::NotADatabase},
        {QStringLiteral("plain.mdb"), Key, OpenError::NotADatabase},
        {QStringLiteral("missing.mdb"), Key, OpenError::FileMissing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " / " + c.key.toStdString());
        // Each file's bytes before the attempt, compared after it, so a failed open can be seen to
        // write nothing.
        const QByteArray bytesBefore = fileBytes(dbLocation(c.file));
        Connection conn;
        EXPECT_EQ(conn.open(dbLocation(c.file), c.key), c.expected);
        EXPECT_FALSE(conn.isOpen());
        EXPECT_FALSE(conn.lastErrorText().isEmpty());
        EXPECT_EQ(fileBytes(dbLocation(c.file)), bytesBefore);
        // A failed open must not leave a write-ahead journal file beside the database either.
        EXPECT_FALSE(QFile::exists(dbLocation(c.file) + QStringLiteral("-wal")));
    }
    // The FileMissing case must not create the file it could not find.
    EXPECT_FALSE(QFile::exists(dbLocation(QStringLiteral("missing.mdb"))));
    EXPECT_EQ(fileBytes(dbLocation()), before);
}

// The earlier program's database at the configured place is named for what
// it is, whatever its size.
TEST_F(DatabaseTest, AnAccessFileOfTheEarlierProgramIsNamedAsSuch)
{
    VELMORA_FILE_ENGINE_ONLY();
    // Four header bytes, then an Access signature and a zero, padded out to 4096 bytes and to
    // 5000, which is not a multiple of 4096.
    for (const QByteArray &kind : {QByteArray("Standard Jet DB"), QByteArray("Standard ACE DB")}) {
        for (const qsizetype size : {qsizetype(4096), qsizetype(5000)}) {
            QByteArray bytes = QByteArray("\x00\x01\x00\x00", 4) + kind + QByteArray(1, '\0');
            bytes += QByteArray(size - bytes.size(), '\x5a');
            const QString path = dbLocation(QStringLiteral("old.mdb"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            Connection conn;
            EXPECT_EQ(conn.open(path, Key), OpenError::NotADatabase) << kind.constData() << size;
            // The error text must name the file as the earlier program's, not merely as something
            // that is not a database.
            EXPECT_TRUE(conn.lastErrorText().contains(QStringLiteral("earlier program"))) << kind.constData();
            EXPECT_EQ(fileBytes(path), bytes);
        }
    }
}

TEST_F(DatabaseTest, ExclusiveHolderGivesLocked)
{
    VELMORA_FILE_ENGINE_ONLY();
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection holder;
    ASSERT_EQ(holder.open(dbLocation(), Key), OpenError::None);
    // In exclusive locking mode the holder keeps its lock after COMMIT, so the other connection
    // cannot even read.
    holder.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    holder.exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('2')"));
    holder.exec(QStringLiteral("COMMIT"));

    Connection other;
    // A short busy timeout makes the blocked open give up quickly with Locked instead of waiting.
    other.setBusyTimeout(100);
    EXPECT_EQ(other.open(dbLocation(), Key), OpenError::Locked);
    holder.close();
    // The same Connection object that failed can open again once the holder has closed.
    EXPECT_EQ(other.open(dbLocation(), Key), OpenError::None);
}

TEST_F(DatabaseTest, SecondConnectionSeesCommittedWritesOnly)
{
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection main;
    Connection second;
    ASSERT_EQ(main.open(dbLocation(), Key), OpenError::None);
    ASSERT_EQ(second.open(dbLocation(), Key), OpenError::None);
    auto count = [&] {
        Statement q = second.prepare(QStringLiteral("SELECT count(*) FROM Log"));
        return q.next() ? q.integer(0) : -1;
    };
    // Taken before the write, so a commit by another connection can be seen to change it.
    const qint64 version = second.dataVersion();
    {
        Transaction t(main);
        main.cached(QStringLiteral("INSERT INTO Log (Broj) VALUES (?)")).bind(1, QStringLiteral("2")).run();
        // While the transaction is open the second connection still sees only createWithCall's
        // row.
        EXPECT_EQ(count(), 1);
        t.commit();
    }
    EXPECT_EQ(count(), 2);
    if (!velmora::test::onServer()) { // the server counts price-list changes only
        EXPECT_NE(second.dataVersion(), version);
    }
    // The first row took ID 1, so the committed insert is 2.
    EXPECT_EQ(main.lastInsertId(), 2);
}

TEST_F(DatabaseTest, NestedTransactionRollsBackOnlyItsOwnRows)
{
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection conn;
    ASSERT_EQ(conn.open(dbLocation(), Key), OpenError::None);
    auto insert = [&](const char *n) {
        Statement &s = conn.cached(QStringLiteral("INSERT INTO Log (Broj) VALUES (?)"));
        s.bind(1, n);
        return s.run();
    };
    {
        // The outer transaction and the first inner one make up a nested pair; an inner
        // Transaction destroyed without commit undoes only its own rows.
        Transaction outer(conn);
        insert("kept");
        {
            Transaction inner(conn);
            insert("lost");
        }
        {
            Transaction inner(conn);
            insert("kept too");
            inner.commit();
        }
        outer.commit();
    }
    {
        // Destroyed without commit at the brace, this rolls back the whole insert.
        Transaction dropped(conn);
        insert("lost as well");
    }
    Statement q = conn.prepare(QStringLiteral("SELECT Broj FROM Log ORDER BY ID"));
    QStringList numbers;
    while (q.next())
        numbers << q.text(0);
    EXPECT_EQ(numbers, (QStringList{"1", "kept", "kept too"}));
}

TEST_F(DatabaseTest, FailingStatementThrowsWithEngineMessage)
{
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection conn;
    ASSERT_EQ(conn.open(dbLocation(), Key), OpenError::None);
    try {
        // The DbError message carries the engine's text, which names the bad column.
        conn.exec(QStringLiteral("SELECT nope FROM Log"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nope")));
    }
    EXPECT_THROW(conn.prepare(QStringLiteral("SELECT * FROM Missing")), DbError);
    // On a table that does not exist, NedostajeKolona throws rather than reporting the column as
    // missing.
    EXPECT_THROW(conn.NedostajeKolona(QStringLiteral("Missing"), QStringLiteral("x")), DbError);
    // The failed statement left the connection usable.
    Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
}

TEST_F(DatabaseTest, BindAllAndRekey)
{
    createWithCall(dbLocation(), QStringLiteral("1"));
    {
        Connection conn;
        ASSERT_EQ(conn.open(dbLocation(), Key), OpenError::None);
        // bindAll binds its values in order from the first placeholder; Money goes in through
        // QVariant and false as a boolean.
        conn.prepare(QStringLiteral("INSERT INTO Log (Broj, Cena, Datum, naplaceno) VALUES (?, ?, ?, ?)"))
            .bindAll({QStringLiteral("x"), QVariant::fromValue(Money::fromUnits(-5)),
                      QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), false})
            .run();
        // A server refuses rekey with DbError, while the file engine re-enciphers the file under
        // the new key.
        if (velmora::test::onServer())
            EXPECT_THROW(conn.rekey(QStringLiteral("novi'ključ")), DbError);
        else
            conn.rekey(QStringLiteral("novi'ključ"));
    }
    Connection conn;
    if (!velmora::test::onServer()) {
        // After the rekey the old key no longer opens the file.
        EXPECT_EQ(conn.open(dbLocation(), Key), OpenError::WrongKey);
    }
    ASSERT_EQ(conn.open(dbLocation(), QStringLiteral("novi'ključ")), OpenError::None);
    Statement q = conn.prepare(QStringLiteral("SELECT Cena, Datum, naplaceno FROM Log WHERE Broj = 'x'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(0), Money::fromUnits(-5));
    EXPECT_EQ(q.text(1), QStringLiteral("2025-01-02 03:04:05"));
    // The boolean false comes back as the integer 0, typed qint64.
    EXPECT_EQ(q.value(2), QVariant::fromValue(qint64(0)));
}

} // namespace

namespace {

// On a server: the connection breaks inside a transaction.  What the
// transaction wrote is gone with it, so nothing may go on as if it were
// open and its commit must fail rather than report success; after the
// rollback the connection is made again and works.
TEST_F(DatabaseTest, AConnectionLostInATransactionNeverCommitsHalfOfIt)
{
    if (!velmora::test::onServer())
        GTEST_SKIP() << "a connection to a database server";
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection conn;
    ASSERT_EQ(conn.open(dbLocation(), Key), OpenError::None);
    Connection admin;
    ASSERT_EQ(admin.open(dbLocation(), Key), OpenError::None);
    // The server's own id for conn's session, used so that admin can end exactly that session.
    const qint64 session = velmora::test::serverSession(conn);
    ASSERT_NE(session, 0);
    auto insert = [&](const char *number) {
        conn.cached(QStringLiteral("INSERT INTO Log (Broj) VALUES (?)")).bind(1, number).run();
    };
    {
        Transaction t(conn);
        insert("before");
        {
            // Opening the inner Transaction sends nothing yet, so the break is first met by the
            // next statement.
            Transaction inner(conn); // a savepoint waiting for its first statement
            ASSERT_TRUE(velmora::test::endServerSession(admin, session));
            try {
                insert("after");
                FAIL() << "a statement ran on a broken connection";
            } catch (const DbError &e) {
                EXPECT_EQ(e.code(), 10) << e.message().toStdString(); // an I/O fault: the pass waits
            }
        }
        // After the break the connection still reports the transaction as open, so nothing carries
        // on as if outside one.
        EXPECT_TRUE(conn.inTransaction());
        EXPECT_THROW(insert("later"), DbError);
        // The commit must throw; the destructor of t then rolls back.
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_FALSE(conn.inTransaction());
    Statement q = conn.prepare(QStringLiteral("SELECT Broj FROM Log ORDER BY ID"));
    QStringList numbers;
    while (q.next())
        numbers << q.text(0);
    // The "before" row went with the broken transaction; only createWithCall's row remains.
    EXPECT_EQ(numbers, QStringList{QStringLiteral("1")});
    {
        // The connection has been made again, and a fresh transaction commits normally.
        Transaction t(conn);
        insert("again");
        t.commit();
    }
    Statement count = admin.prepare(QStringLiteral("SELECT count(*) FROM Log"));
    ASSERT_TRUE(count.next());
    // Counted through admin: the original row plus "again", nothing from the broken transaction.
    EXPECT_EQ(count.integer(0), 2);
}

// On a server the reading instance's lock is a session lock: it is taken
// again when the connection is made again, and freed when the reader ends.
TEST_F(DatabaseTest, TheReadersLockComesBackWithItsConnection)
{
    if (!velmora::test::onServer())
        GTEST_SKIP() << "a lock in a database server";
    createWithCall(dbLocation(), QStringLiteral("1"));
    Connection reader;
    Connection other;
    Connection admin;
    for (Connection *c : {&reader, &other, &admin})
        ASSERT_EQ(c->open(dbLocation(), Key), OpenError::None);
    // Only one connection at a time holds the reader lock, so the second attempt fails.
    EXPECT_TRUE(reader.holdReaderLock());
    EXPECT_FALSE(other.holdReaderLock());

    ASSERT_TRUE(velmora::test::endServerSession(admin, velmora::test::serverSession(reader)));
    EXPECT_THROW(reader.exec(QStringLiteral("SELECT 1")), DbError); // the break shows
    reader.exec(QStringLiteral("SELECT 1"));                        // connected again
    EXPECT_FALSE(other.holdReaderLock());

    // Once reader closes, other gets the lock; waitFor polls because the server frees it only
    // after the ended session's process is gone.
    reader.close();
    // The server frees the lock once the ended session's process is gone.
    EXPECT_TRUE(velmora::test::waitFor([&] { return other.holdReaderLock(); }));
}

} // namespace
