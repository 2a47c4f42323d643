// Moving a site from its encrypted file to PostgreSQL: the copy itself and
// the --copy-database-to command of the real executable.  Only the runs on
// the test server have a server to copy to.
#include "dbtest.h"

#include "core/db/databasecopy.h"
#include "core/db/schema.h"
#include "core/foundation/keappini.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

#include "processsupport.h"

#include <algorithm>
#include <functional>
#include <iostream>

using namespace velmora;
using namespace velmora::db;
using velmora::db::test::DbTest;

namespace {

// Key is the password every encrypted file here is created and opened with; the command test also
// writes it into the settings so the executable can open the same file.
const QString Key = QStringLiteral("copy-key");
// Name holds letters outside ASCII; it goes into some calls' Broj, into every TEXT column of the
// first row that fill writes, and into Vlasnik, so the copy is checked to carry such text
// unchanged.
const QString Name = QStringLiteral("Žarko Đurić");

// GTEST_SKIP returns from the test body, so nothing after this runs when onServer() is false; the
// do/while(false) wrapper makes the macro one statement that takes a trailing semicolon.
#define VELMORA_SERVER_ONLY()                                                                                          \
    do {                                                                                                               \
        if (!::velmora::test::onServer())                                                                              \
            GTEST_SKIP() << "needs the PostgreSQL test server (the pg. run)";                                          \
    } while (false)

struct Column
{
    // The column name as SQLite stores it, later quoted by fill.
    QString name;
    // The declared type upper-cased, so fill's prefix test matches both TEXT and TEXT(n).
    QString type;
    bool notNull = false;
    // True only when the pk field is 1, meaning the first column of the primary key; the other
    // columns of a compound key get plain values.
    bool key = false;
};

QList<Column> columnsOf(Connection &file, const QString &table)
{
    QList<Column> columns;
    Statement q = file.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(file.quoteName(table)));
    while (q.next())
        columns << Column{q.text(1), q.text(2).toUpper(), q.integer(3) != 0, q.integer(5) == 1};
    return columns;
}

qint64 scalar(Connection &conn, const QString &sql)
{
    Statement q = conn.prepare(sql);
    // A query that yields no row gives -1, so it fails any comparison with a count rather than
    // passing as zero.
    return q.next() ? q.integer(0) : -1;
}

// The values of the rows as texts, null apart from empty: by key, every
// column by name.
QMap<qint64, QMap<QString, QVariant>> rowsOf(Connection &conn, const QString &table, const QString &key,
                                             const QString &where = QString())
{
    QMap<qint64, QMap<QString, QVariant>> rows;
    // The key is selected a second time as column 0, so the map key is read by position whatever
    // the key's name. The where text is appended verbatim, so callers pass a full WHERE clause or
    // nothing.
    Statement q = conn.prepare(
        QStringLiteral("SELECT %1 AS copy_key, * FROM %2 %3").arg(conn.quoteName(key), conn.quoteName(table), where));
    while (q.next()) {
        QMap<QString, QVariant> row;
        // Starts at 1 to skip copy_key. Names are lower-cased because the server reports unquoted
        // names in lower case while the file keeps their declared case, so both sides index the
        // same map keys.
        for (int i = 1; i < q.columnCount(); ++i) {
            const QString column = q.columnName(i).toLower();
            // A column named rowid is not compared as a value; rows are matched by their key
            // instead.
            if (column == u"rowid")
                continue;
            QVariant v = q.value(i);
            // A string value whose text is null becomes a non-null empty string, so an empty text
            // is still compared as text and only an SQL NULL is treated as null.
            if (v.isValid() && v.metaType().id() == QMetaType::QString && v.toString().isNull())
                v = QStringLiteral("");
            row.insert(column, v);
        }
        // Rows are keyed by copy_key; a repeated key would overwrite the earlier row and leave one
        // entry.
        rows.insert(q.integer(0), row);
    }
    return rows;
}

// m_source is the encrypted file built by makeSource, and m_target is the server schema opened by
// openTarget that the copy writes into.
class DatabaseCopyTest : public DbTest
{
protected:
    // An encrypted file with the whole schema, `calls` calls in Log and
    // three rows (text, empty text, null; big and small numbers) in every
    // other table, with gaps in the keys.
    void makeSource(int calls)
    {
        const QString file = path(QStringLiteral("source.mdb"));
        // ASSERT in a void helper returns only from this helper; the calling test goes on and
        // fails later on the closed source.
        ASSERT_TRUE(createDatabase(file, Key));
        ASSERT_EQ(m_source.open(file, Key), OpenError::None);
        // One transaction around every insert commits all rows at once, which keeps a 100000-call
        // run to a single commit.
        Transaction transaction(m_source);
        // A single prepared statement is reused for every call; SourceId (parameter 14) is bound
        // further down because it alternates between NULL and a number.
        Statement call = m_source.prepare(QStringLiteral(
            "INSERT INTO Log (ID, Cena, Impuls, Datum, Lokal, Soba, CO, Transfer, Broj, Trajanje, AccCode, Govornica, "
            "TarifaVrsta, SourceId, ZapisPoslat, naplaceno, naplata, smena, stampa) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // One call more than asked for is inserted because the last one is deleted below, leaving
        // exactly `calls` rows in Log.
        for (int i = 1; i <= calls + 1; ++i) {
            // Example: i = 999 gives key 999, i = 1000 gives 1000 + 3 = 1003, so keys 1000 to 1002
            // are never used. The largest key for 100000 calls is 100001 + 300 = 100301.
            const qint64 id = i + qint64(i / 1000) * 3; // a gap after every thousand
            const QDateTime when = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(i * 37);
            // Every value is derived from i. Cena is i × 1234 units. Every fifth Transfer gets a
            // null QString and every third AccCode an empty text. Broj is 0631 followed by i
            // padded to six digits (i = 42 gives 0631000042), or Name when i ends in 007. Trajanje
            // is 00:MM:SS with MM = i % 60 and SS = i % 59 (i = 61 gives 00:01:02). Every fourth
            // call gets a second date one day on, and the rest get a null QDateTime.
            call.bind(1, id)
                .bind(2, Money::fromUnits(qint64(i) * 1234))
                .bind(3, QString::number(i % 17))
                .bind(4, when)
                .bind(5, QString::number(100 + i % 50))
                .bind(6, QString::number(200 + i % 40))
                .bind(7, QStringLiteral("0%1").arg(i % 8))
                .bind(8, i % 5 == 0 ? QString() : QStringLiteral("1%1").arg(i % 9))
                .bind(9, i % 1000 == 7 ? Name : QStringLiteral("0631%1").arg(i, 6, 10, QLatin1Char('0')))
                .bind(10, QStringLiteral("00:%1:%2")
                              .arg(i % 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 59, 2, 10, QLatin1Char('0')))
                .bind(11, i % 3 == 0 ? QStringLiteral("") : QStringLiteral("A%1").arg(i % 7))
                .bindBool(12, i % 11 == 0)
                .bind(13, QStringLiteral("M"))
                .bind(15, qint64(i % 2))
                .bind(16, qint64(i % 3 == 0))
                .bind(17, i % 4 == 0 ? when.addDays(1) : QDateTime())
                .bind(18, qint64(i % 6))
                .bind(19, qint64(0));
            // Every tenth call has a NULL SourceId, so a numeric column is checked to keep its
            // NULLs through the copy.
            if (i % 10 == 0)
                call.bindNull(14);
            else
                call.bind(14, qint64(i));
            call.run();
        }
        // The call with the highest key is gone; its key must never come back.
        m_deletedCallId = m_source.lastInsertId();
        // For 100000 calls this removes key 100301, leaving 100300 as the highest key in the file.
        m_source.prepare(QStringLiteral("DELETE FROM Log WHERE ID = ?")).bind(1, m_deletedCallId).run();

        // Log is skipped whatever the case of its name, since it was filled above with its own
        // values.
        for (const QString &table : m_source.tables()) {
            if (table.compare(QLatin1String("Log"), Qt::CaseInsensitive) != 0)
                fill(table);
        }
        // Run after fill, this writes Name into every Vlasnik row, including any that
        // createDatabase added.
        m_source.prepare(QStringLiteral("UPDATE Vlasnik SET ime = ?")).bind(1, Name).run();
        transaction.commit();
    }

    void fill(const QString &table)
    {
        // Each INSERT names every column and has one placeholder per column, so the placeholder
        // number is the column's index plus one.
        const QList<Column> columns = columnsOf(m_source, table);
        QStringList names;
        for (const Column &c : columns)
            names << m_source.quoteName(c.name);
        Statement insert = m_source.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(m_source.quoteName(table), names.join(u','),
                                                     QStringList(columns.size(), QStringLiteral("?")).join(u',')));
        // Keys 5, 9 and 40 leave gaps before and between rows. The big test expects the next
        // Tarifiranje key on the server to be 41, one above the highest copied key.
        const qint64 keys[] = {5, 9, 40};
        for (int n = 0; n < 3; ++n) {
            for (int i = 0; i < columns.size(); ++i) {
                const Column &c = columns.at(i);
                // Only the third row has NULLs, and only in nullable columns; NOT NULL columns get
                // a value in every row.
                const bool null = n == 2 && !c.notNull;
                // The key gets its number whatever its type. TEXT columns get Name or an empty
                // text, REAL columns get 0.1 or 2.5e10, and any other type gets 123456789012345,
                // which is wider than 32 bits, or -7. For example, row two stores "", 2.5e10 and
                // -7.
                if (c.key)
                    insert.bind(i + 1, keys[n]);
                else if (c.type.startsWith(QLatin1String("TEXT")))
                    null ? insert.bindNull(i + 1) : insert.bind(i + 1, n == 0 ? Name : QStringLiteral(""));
                else if (c.type == u"REAL")
                    null ? insert.bindNull(i + 1) : insert.bind(i + 1, n == 0 ? 0.1 : 2.5e10);
                else
                    null ? insert.bindNull(i + 1) : insert.bind(i + 1, n == 0 ? qint64(123456789012345) : qint64(-7));
            }
            insert.run();
            // Reset lets the statement be bound and run again for the next row.
            insert.reset();
        }
        // A gap in the file's row numbers of a table without a key.
        if (std::none_of(columns.begin(), columns.end(), [](const Column &c) { return c.key; }))
            m_source.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT max(rowid) FROM %1) - 1")
                              .arg(m_source.quoteName(table)));
    }

    // A new empty schema on the server.
    void openTarget(const QString &name = QStringLiteral("target"))
    {
        // An empty location means the path has no schema on the engine under test. An ASSERT here
        // leaves only this helper, not the test.
        const QString location = velmora::test::location(path(name));
        ASSERT_FALSE(location.isEmpty());
        // The server connection is opened with an empty key; only the file takes a password.
        ASSERT_EQ(m_target.open(location, QString()), OpenError::None) << m_target.lastErrorText().toStdString();
    }

    Connection m_source;
    Connection m_target;
    // The key deleted in makeSource; it stays 0 until makeSource runs.
    qint64 m_deletedCallId = 0;
};

TEST_F(DatabaseCopyTest, HundredThousandCallsArriveComplete)
{
    VELMORA_SERVER_ONLY();
    makeSource(100000);
    openTarget();
    const QStringList sourceTables = m_source.tables();

    // Starting at -1 lets a first report of 0 pass the forward check.
    qint64 lastDone = -1;
    qint64 lastTotal = 0;
    bool forward = true;
    QElapsedTimer timer;
    timer.start();
    // Returning true lets the copy go on. lastDone is never reset between tables, so forward stays
    // true only if done never falls across the whole copy rather than restarting at each table.
    const CopyResult result = copyDatabase(m_source, m_target, [&](const QString &, qint64 done, qint64 total) {
        forward = forward && done >= lastDone;
        lastDone = done;
        lastTotal = total;
        return true;
    });
    // The elapsed time is only printed, not asserted.
    std::cout << "[ measure  ] copy of " << result.totalRows() << " rows: " << timer.elapsed() << " ms\n";
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(forward);
    // The last report must show done equal to total, so progress reaches the end.
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_EQ(result.tables.size(), sourceTables.size());

    for (const TableCopy &t : result.tables) {
        SCOPED_TRACE(t.table.toStdString());
        // The table name is put into the query unquoted, so the same text works on both engines.
        const qint64 fileRows = scalar(m_source, QStringLiteral("SELECT count(*) FROM %1").arg(t.table));
        EXPECT_EQ(t.sourceRows, fileRows);
        EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM %1").arg(t.table)), fileRows);
        ASSERT_FALSE(t.key.isEmpty()) << "every table keeps its key or row number";
        const QString &key = t.key;
        // Every row of the small tables, a sample of the calls.
        const bool calls = t.table == u"Log";
        // The sample is every ID divisible by 997 plus the calls whose Broj is Name (i = 7, 1007,
        // …). That gives about 100 keys of each kind out of the 100000 calls.
        const QString where = calls ? QStringLiteral("WHERE ID % 997 = 0 OR Broj = 'Žarko Đurić'") : QString();
        const auto expected = rowsOf(m_source, t.table, key, where);
        const auto copied = rowsOf(m_target, t.table, key, where);
        EXPECT_EQ(copied.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A key missing from the copy yields an empty map, so each of its columns then fails
            // as a missing value.
            const auto &row = copied.value(it.key());
            for (auto c = it.value().begin(); c != it.value().end(); ++c) {
                const QVariant &want = c.value();
                const QVariant got = row.value(c.key());
                // A NULL must stay NULL. Doubles are compared as numbers, since 2.5e10 can be
                // written differently as text. Every other value is compared as text, so an
                // integer one driver returns as text still matches.
                const bool same = want.isNull() ? got.isNull()
                                  : want.metaType().id() == QMetaType::Double
                                      ? !got.isNull() && got.toDouble() == want.toDouble()
                                      : !got.isNull() && got.toString() == want.toString();
                EXPECT_TRUE(same) << "key " << it.key() << " column " << c.key().toStdString() << ": "
                                  << want.toString().toStdString() << " became " << got.toString().toStdString();
            }
        }
        if (calls) {
            EXPECT_GT(expected.size(), 150); // the sample: every 997th key and the names
            EXPECT_EQ(t.sourceRows, 100000);
        }
    }
    // This counts Vlasnik rows on the server holding the text that makeSource wrote into every
    // Vlasnik row of the file.
    EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM Vlasnik WHERE ime = 'Žarko Đurić'")), 3);

    // New rows take keys above every copied key, and above the deleted call's.
    m_target.prepare(QStringLiteral("INSERT INTO Log (Broj) VALUES (?)")).bind(1, QStringLiteral("new")).run();
    // With 100000 calls, m_deletedCallId is 100301 while the highest copied ID is 100300, so
    // 100302 shows the server's counter was set past the deleted key.
    EXPECT_EQ(m_target.lastInsertId(), m_deletedCallId + 1);
    // Direktne is read through a rowid column on the server; the new row must take the next number
    // after the highest copied one.
    const qint64 lineRows = scalar(m_target, QStringLiteral("SELECT max(rowid) FROM Direktne"));
    m_target.prepare(QStringLiteral("INSERT INTO Direktne (Linija) VALUES (?)")).bind(1, QStringLiteral("09")).run();
    EXPECT_EQ(m_target.lastInsertId(), lineRows + 1);
    m_target.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni) VALUES (?)")).bind(1, QStringLiteral("1")).run();
    // Fill gave Tarifiranje keys 5, 9 and 40, so the next key is 41.
    EXPECT_EQ(m_target.lastInsertId(), 41);
    EXPECT_EQ(m_target.schemaVersion(), SchemaVersion);
}

TEST_F(DatabaseCopyTest, NonEmptyTargetIsRefusedAndUntouched)
{
    VELMORA_SERVER_ONLY();
    makeSource(10);
    openTarget();
    createSchema(m_target);
    // createSchema plus one call make the target non-empty in both tables and rows.
    m_target.prepare(QStringLiteral("INSERT INTO Log (Broj) VALUES (?)")).bind(1, QStringLiteral("kept")).run();
    const QStringList before = m_target.tables();

    // The refusal must come before any progress is reported.
    bool called = false;
    const CopyResult result = copyDatabase(m_source, m_target, [&](const QString &, qint64, qint64) {
        called = true;
        return true;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QLatin1String("not empty"))) << result.error.toStdString();
    EXPECT_FALSE(called);
    EXPECT_EQ(m_target.tables(), before);
    EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM Log")), 1);
    // Vlasnik still holds only the row that createSchema put there.
    EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM Vlasnik")), 1);
}

// A copy that cannot finish leaves the server as empty as it found it, and
// says why.
TEST_F(DatabaseCopyTest, FailedOrCancelledCopyLeavesTheServerEmpty)
{
    VELMORA_SERVER_ONLY();
    makeSource(3000);
    // prepare alters the file before that case only, said lists the texts the error must contain,
    // and cancelled is the expected result flag.
    struct Case
    {
        const char *name;
        std::function<void(Connection &)> prepare;
        CopyProgress progress;
        QStringList said;
        bool cancelled;
    };
    // The cases run in order on the same m_source, so the file changes from one case are still
    // there in the next.
    const Case cases[] = {
        {"cancelled in the calls",
         {},
         [](const QString &table, qint64 done, qint64) { return !(table == u"Log" && done > 0); },
         {QStringLiteral("cancelled")},
         true},
        {"a value the server's column refuses",
         [](Connection &file) { file.exec(QStringLiteral("UPDATE Log SET smena = 'druga' WHERE ID = 2500")); },
         {},
         {QStringLiteral("Log")},
         false},
        {"columns and a table the server lacks",
         [](Connection &file) {
             // Both missing names must appear in a single error, so the copy reports every
             // mismatch it finds together.
             file.exec(QStringLiteral("ALTER TABLE Log ADD COLUMN Napomena TEXT"));
             file.exec(QStringLiteral("CREATE TABLE Zabeleske (Tekst TEXT)"));
         },
         {},
         {QStringLiteral("no column Napomena"), QStringLiteral("no table Zabeleske")},
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare(m_source);
        // Each case gets a fresh server schema, target1 to target3, so a failed case cannot leave
        // tables for the next one.
        openTarget(QStringLiteral("target%1").arg(++n));
        const CopyResult result = copyDatabase(m_source, m_target, c.progress, 500);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.cancelled, c.cancelled);
        for (const QString &text : c.said)
            EXPECT_TRUE(result.error.contains(text)) << result.error.toStdString();
        // Nothing may remain after a failure: no tables, schema version 0, and no rows counted in
        // the result.
        EXPECT_EQ(m_target.tables(), QStringList());
        EXPECT_EQ(m_target.schemaVersion(), 0);
        EXPECT_EQ(result.totalRows(), 0);
    }
    // The file was only read.
    EXPECT_EQ(scalar(m_source, QStringLiteral("SELECT count(*) FROM Log")), 3000);
}

TEST_F(DatabaseCopyTest, OnlyFromAFileToAServer)
{
    const QString file = path(QStringLiteral("a.mdb"));
    ASSERT_TRUE(createDatabase(file, Key));
    ASSERT_EQ(m_source.open(file, Key), OpenError::None);
    Connection other;
    ASSERT_TRUE(createDatabase(path(QStringLiteral("b.mdb")), Key));
    ASSERT_EQ(other.open(path(QStringLiteral("b.mdb")), Key), OpenError::None);
    // Both connections are files, so the copy is refused; the error must name PostgreSQL.
    const CopyResult result = copyDatabase(m_source, other);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QLatin1String("PostgreSQL"))) << result.error.toStdString();
    // The other file keeps only the Vlasnik row that createDatabase put there, so the refusal
    // wrote nothing.
    EXPECT_EQ(scalar(other, QStringLiteral("SELECT count(*) FROM Vlasnik")), 1);
}

// The command of the real executable on an application folder.
class CopyDatabaseCommand : public DatabaseCopyTest
{
protected:
    struct Run
    {
        // Stays -1 on a timeout or crash, so it never equals an expected exit code.
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QString &connection)
    {
        QProcess p;
        // --home points the executable at this fixture's folder, where the settings and source.mdb
        // live.
        p.start(velmora::test::velmoraExecutable(),
                {QStringLiteral("--home"), site().folder(), QStringLiteral("--copy-database-to"), connection});
        Run r;
        // Waits up to 120000 ms (two minutes). On timeout the process is killed and reaped, and
        // err is set so assertions on err fail with a clear reason.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("still running");
            return r;
        }
        // A crash counts as -1 instead of whatever exit code Qt reports for it.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString configured() const
    {
        // Reads Startup/lokacija from Velmora.ini in the folder; an empty text comes back when the
        // key is missing.
        return KEAppIni(path(QStringLiteral("Velmora.ini")))
            .GetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), QString());
    }
};

TEST_F(CopyDatabaseCommand, CopiesVerifiesAndPointsTheSettingsToTheServer)
{
    VELMORA_SERVER_ONLY();
    ASSERT_TRUE(QFileInfo::exists(velmora::test::velmoraExecutable())) << "build the Velmora target first";
    makeSource(2500);
    // The file is closed so the executable opens it alone.
    m_source.close();
    const QString file = path(QStringLiteral("source.mdb"));
    set("Startup", "lokacija", file);
    set("Startup", "DatabasePassword", Key);
    const QString server = velmora::test::location(path(QStringLiteral("command")));
    ASSERT_FALSE(server.isEmpty());

    struct Refusal
    {
        const char *name;
        QString connection;
        int exitCode;
        QString said;
    };
    // Exit code 2 is expected only for an argument that is not a connection string; every other
    // refusal exits with 1.
    const Refusal refusals[] = {
        {"not a connection string", QStringLiteral("dbname"), 2, QStringLiteral("connection string")},
        {"password in the string", server + QStringLiteral(" password=tajna"), 1, QStringLiteral("password")},
        {"server down", QStringLiteral("host=127.0.0.1 port=1 dbname=velmora"), 1,
         QStringLiteral("Cannot use the database server")},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        const Run result = run(r.connection);
        EXPECT_EQ(result.exitCode, r.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(r.said)) << result.err.toStdString();
        // The password from the argument must not be echoed on either output.
        EXPECT_FALSE((result.out + result.err).contains(QLatin1String("tajna")));
        // After each refusal the settings must still name the file.
        EXPECT_EQ(configured(), file);
    }
    {
        // The program runs on the folder: calls would be booked behind the copy.
        QLockFile running(path(QStringLiteral("Velmora.lock")));
        // tryLock(0) does not wait. The lock is held until the end of this block, so the run below
        // sees the program as running on the folder.
        ASSERT_TRUE(running.tryLock(0));
        const Run result = run(server);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(QLatin1String("running"))) << result.err.toStdString();
        EXPECT_EQ(configured(), file);
    }

    const Run copied = run(server);
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString() << copied.out.toStdString();
    EXPECT_TRUE(copied.out.contains(QLatin1String("Copying Log: "))) << copied.out.toStdString();
    EXPECT_TRUE(copied.out.contains(QLatin1String("(100%)"))) << copied.out.toStdString();
    // The summary line has two spaces, Log, the 2500 rows, three spaces and the highest ID.
    static const QRegularExpression logLine(QStringLiteral("\\n  Log\\s+2500   highest ID \\d+\\n"));
    EXPECT_TRUE(copied.out.contains(logLine)) << copied.out.toStdString();
    EXPECT_EQ(configured(), server);
    // The test reopens the server schema itself to count what the command wrote.
    ASSERT_EQ(m_target.open(server, QString()), OpenError::None);
    EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM Log")), 2500);

    // The settings now name the server: there is no file left to copy.
    const Run again = run(server);
    // A second run with the settings already naming the server is refused, and the call count on
    // the server does not change.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("already on a server"))) << again.err.toStdString();
    EXPECT_EQ(scalar(m_target, QStringLiteral("SELECT count(*) FROM Log")), 2500);
}

} // namespace
