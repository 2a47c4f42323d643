/*
 * Checks how the database is built and upgraded on the engine under test. A new database must have
 * its tables, declared types, indexes, schema version and the Vlasnik row. UpdateTables must leave
 * an up-to-date database alone apart from emptying TableStampa, and must add, widen or convert
 * what older files lack, logging a failing statement and going on. createSchema runs the numbered
 * steps above a stored older version. The duration helpers and Dialect fragments must give in SQL
 * what the C++ reading gives. Each SchemaTest creates a fresh database in SetUp, and file-only
 * tests make it look older by rebuilding tables with columns removed or narrowed.
 */
#include "dbtest.h"

#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/db/tablerebuild.h"
#include "core/foundation/money.h"

#include <map>

using namespace velmora;
using namespace velmora::db;
using velmora::db::test::DbTest;

namespace {

// The password the file is created and opened with; on the server it is passed but the location is
// a schema.
const QString Key = QStringLiteral("k71-m");

class SchemaTest : public DbTest
{
protected:
    // The base SetUp runs first so the folder exists; an ASSERT failing here stops the test before
    // its body runs.
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(createDatabase(dbLocation(), Key));
        ASSERT_EQ(m_conn.open(dbLocation(), Key), OpenError::None);
    }

    // The stored definition of every table and index but the staging table.
    std::map<QString, QString> schemaSnapshot()
    {
        std::map<QString, QString> snapshot;
        // On the server each column maps table.column to its type plus maximum length, and each
        // index maps its name to its definition. On the file, each object maps to its stored SQL.
        // TableStampa is left out on both, in the server's lower case there, because UpdateTables
        // recreates it.
        Statement q = m_conn.prepare(
            velmora::test::onServer()
                ? QStringLiteral("SELECT table_name || '.' || column_name, data_type || COALESCE(CAST("
                                 "character_maximum_length AS text), '') FROM information_schema.columns WHERE "
                                 "table_schema = current_schema() AND table_name <> 'tablestampa' UNION ALL "
                                 "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND tablename <> 'tablestampa'")
                : QStringLiteral(
                      "SELECT name, sql FROM sqlite_master WHERE tbl_name <> 'TableStampa' AND sql IS NOT NULL"));
        while (q.next())
            snapshot[q.text(0)] = q.text(1);
        return snapshot;
    }

    // A query with no row gives -1 instead of a count.
    qint64 scalar(const QString &sql)
    {
        Statement q = m_conn.prepare(sql);
        return q.next() ? q.integer(0) : -1;
    }

    // Rebuilding from the remaining columns, matched ignoring case, makes a file look as if it
    // never had the named columns; rows in the kept columns stay.
    void dropColumns(const QString &table, const QStringList &names)
    {
        QList<RebuildColumn> columns = tableColumns(m_conn, table);
        columns.removeIf([&](const RebuildColumn &c) { return names.contains(c.name, Qt::CaseInsensitive); });
        rebuildTable(m_conn, table, columns);
    }

    // Reads ErrorLog.txt in the app folder; a missing log reads as empty text.
    QString errorLog() { return QString::fromUtf8(fileBytes(AppFolder::file(QStringLiteral("ErrorLog.txt")))); }

    Connection m_conn;
};

TEST_F(SchemaTest, FreshDatabaseHasEveryTableWithItsDeclaredTypes)
{
    for (const QString &table : schemaTables())
        EXPECT_TRUE(m_conn.PostojiTabela(table)) << table.toStdString();
    // The list must hold exactly 19 tables, so adding or removing a table must update this count.
    EXPECT_EQ(schemaTables().size(), 19);

    const struct
    {
        const char *table;
        const char *column;
        const char *type;
    } columns[] = {
        {"Log", "Lokal", "TEXT(5)"},
        {"Log", "Soba", "TEXT(6)"},
        {"Log", "CO", "TEXT(20)"},
        {"Log", "Trajanje", "TEXT(20)"},
        {"Log", "AccCode", "TEXT(10)"},
        {"Log", "TarifaVrsta", "TEXT(1)"},
        {"Log", "Cena", "INTEGER"},
        {"Log", "Datum", "TEXT"},
        {"Log", "ZapisPoslat", "INTEGER"},
        {"Incoming", "Ring", "TEXT(8)"},
        {"Incoming", "Lokal", "TEXT(5)"},
        {"InternalCall", "Destination", "TEXT(5)"},
        {"InternalCall", "DestSoba", "TEXT(6)"},
        {"PorukeSaCentrale", "Poruka", "TEXT(80)"},
        {"Direktne", "Linija", "TEXT(20)"},
        {"Direktne", "CenaImp", "INTEGER"},
        {"Direktne", "FaktorCene", "REAL"},
        {"Tarif", "SecPoImpSlabSaobracaj", "REAL"},
        {"Tarifiranje", "OznakaTarife", "TEXT(5)"},
        {"Tarifiranje", "StartPrice", "INTEGER"},
        {"PozivGateway", "IdPoz", "TEXT(10)"},
        {"Kalendar", "Naziv", "TEXT(30)"},
        {"Account", "Korisnik", "TEXT(20)"},
        {"Govornice", "Lokal", "TEXT(5)"},
        {"Temp", "Log", "TEXT(255)"},
        {"LokalSoba", "Room", "TEXT(6)"},
        {"Smena", "user", "TEXT(20)"},
        {"Smena", "Lokal", "TEXT(5)"},
        {"Vlasnik", "Napomena", "TEXT"},
        {"TableStampa", "Tekst8", "TEXT(50)"},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(m_conn.declaredType(QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
                  QString::fromLatin1(c.type));
    }
    // The width is the number inside TEXT(n), here 80.
    EXPECT_EQ(m_conn.declaredWidth(QStringLiteral("PorukeSaCentrale"), QStringLiteral("Poruka")), 80);

    for (const char *index : {"Log_Datum_Trajanje", "Log_Soba_naplaceno", "Log_Linija_Datum_Cena", "Log_smena",
                              "Incoming_Datum", "Kalendar_Datum", "Tarifiranje_Pozivni", "Direktne_Linija"}) {
        // The server compares against lower(?) because it stores unquoted index names in lower
        // case.
        Statement q = m_conn.prepare(
            velmora::test::onServer()
                ? QStringLiteral(
                      "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(?)")
                : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.bind(1, QString::fromLatin1(index));
        EXPECT_TRUE(q.next()) << index;
    }
    EXPECT_EQ(m_conn.schemaVersion(), SchemaVersion);
    // A fresh database starts with exactly one Vlasnik row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Vlasnik")), 1);

    // Counters hand out keys and the layer reads them back.
    m_conn.prepare(QStringLiteral("INSERT INTO Log (Broj, Cena) VALUES (?, ?)"))
        .bind(1, QStringLiteral("0601234567"))
        .bind(2, Money::fromUnits(12500))
        .run();
    // The first call on a new database gets key 1.
    EXPECT_EQ(m_conn.lastInsertId(), 1);

    // Running the steps again is a no-op; an existing file is never replaced.
    createSchema(m_conn);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Vlasnik")), 1);
    // createDatabase returns false for a location that already exists and leaves its rows, so Log
    // keeps its one call.
    EXPECT_FALSE(createDatabase(dbLocation(), Key));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Log")), 1);
}

TEST_F(SchemaTest, UpToDateFileOnlyGetsAFreshStagingTable)
{
    // The TableStampa row must be cleared by every run, while the Log row must stay.
    m_conn.exec(QStringLiteral("INSERT INTO TableStampa (Tekst1) VALUES ('old report')"));
    m_conn.exec(QStringLiteral("INSERT INTO Log (CO, Lokal) VALUES ('05', '101')"));
    // A setting UpdateTables must leave as it is.
    settings().SetIniValue(QStringLiteral("Run"), QStringLiteral("PDVProcenat"), QStringLiteral("18"));
    const auto before = schemaSnapshot();
    const bool onFile = !velmora::test::onServer();
    const qint64 version = onFile ? scalar(QStringLiteral("PRAGMA schema_version")) : 0;

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // False means nothing beyond the staging table changed; the upgrade tests expect true.
        EXPECT_FALSE(UpdateTables(m_conn));
        EXPECT_EQ(schemaSnapshot(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TableStampa")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Log")), 1);
    }
    // Only the staging table was dropped and created, twice.
    if (onFile) {
        // Two runs, each dropping and creating the staging table, add four changes.
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA schema_version")), version + 4);
    }
    // The default x would show if UpdateTables had not written CustomPrintIncoming as 0.
    EXPECT_EQ(
        settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("CustomPrintIncoming"), QStringLiteral("x")),
        "0");
    EXPECT_EQ(settings().GetIniValue(QStringLiteral("Run"), QStringLiteral("PDVProcenat"), QStringLiteral("x")), "18");
    EXPECT_FALSE(errorLog().contains(QStringLiteral("UpdateTables")));
}

TEST_F(SchemaTest, MissingLinePriceColumnsAreAddedAndFilled)
{
    VELMORA_FILE_ENGINE_ONLY(); // upgrades of files made by earlier versions
    // The row exists before the columns are dropped, so the added columns must be filled for old
    // rows.
    m_conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('01', '0113333333')"));
    dropColumns(QStringLiteral("Direktne"), {QStringLiteral("CenaImp"), QStringLiteral("FaktorCene")});
    // NedostajeKolona is true when the column is missing.
    ASSERT_TRUE(m_conn.NedostajeKolona(QStringLiteral("Direktne"), QStringLiteral("CenaImp")));

    EXPECT_TRUE(UpdateTables(m_conn));
    EXPECT_EQ(m_conn.declaredType(QStringLiteral("Direktne"), QStringLiteral("CenaImp")), QStringLiteral("INTEGER"));
    Statement q = m_conn.prepare(QStringLiteral("SELECT CenaImp, FaktorCene, Start FROM Direktne"));
    ASSERT_TRUE(q.next());
    // The added price is zero money rather than NULL, the factor is 1.0 and Start is 0.
    EXPECT_FALSE(q.isNull(0));
    EXPECT_EQ(q.money(0), Money());
    EXPECT_DOUBLE_EQ(q.real(1), 1.0);
    EXPECT_EQ(q.integer(2), 0);
    q.reset();
    // Nothing is missing now, so a second run must report no change.
    EXPECT_FALSE(UpdateTables(m_conn));
}

TEST_F(SchemaTest, WiderExtensionInLogWidensEveryExtensionColumn)
{
    VELMORA_FILE_ENGINE_ONLY(); // upgrades of files made by earlier versions
    // The call with Lokal 12345 needs the wider columns.
    m_conn.exec(
        QStringLiteral("INSERT INTO Incoming (Datum, Lokal, CO) VALUES ('2024-01-02 10:00:00', '12345', '07')"));
    m_conn.exec(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, CO) VALUES ('2024-01-03 10:00:00', '2', '08')"));
    // Deleting the second row leaves key 2 used, so the next key after the rebuild must be 3.
    m_conn.exec(QStringLiteral("DELETE FROM Incoming WHERE Lokal = '2'"));
    // Widening Log.Lokal to six characters is what makes UpdateTables widen the extension columns
    // of the other tables.
    ASSERT_TRUE(alterColumnType(m_conn, QStringLiteral("Log"), QStringLiteral("Lokal"), QStringLiteral("TEXT(6)")));

    EXPECT_TRUE(UpdateTables(m_conn));
    const std::pair<const char *, const char *> extensions[] = {
        {"Incoming", "Lokal"},         {"InternalCall", "Lokal"}, {"InternalCall", "Destination"}, {"LokalSoba", "Ext"},
        {"PorukeSaCentrale", "Lokal"}, {"Smena", "Lokal"},        {"Govornice", "Lokal"},
    };
    for (const auto &[table, column] : extensions)
        EXPECT_EQ(m_conn.declaredWidth(QString::fromLatin1(table), QString::fromLatin1(column)), 6)
            << table << "." << column;
    // Incoming.Soba is expected at width 6 as well.
    EXPECT_EQ(m_conn.declaredWidth(QStringLiteral("Incoming"), QStringLiteral("Soba")), 6);

    // The rebuilt table kept its rows, key counter and index.
    Statement q = m_conn.prepare(QStringLiteral("SELECT ID, Lokal, CO FROM Incoming"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
    EXPECT_EQ(q.text(1), QStringLiteral("12345"));
    EXPECT_FALSE(q.next());
    m_conn.exec(QStringLiteral("INSERT INTO Incoming (Lokal) VALUES ('3')"));
    EXPECT_EQ(m_conn.lastInsertId(), 3);
    // This checks the file's catalog; the test runs only on the file engine.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Incoming_Datum'")), 1);

    EXPECT_FALSE(UpdateTables(m_conn));
}

TEST_F(SchemaTest, OldFileIsBroughtUpToDate)
{
    VELMORA_FILE_ENGINE_ONLY(); // upgrades of files made by earlier versions
    // A file as an older program left it: no call keys, narrow outside lines
    // with blanks, the old prefix table, no off-peak pulse length, no calendar.
    m_conn.exec(QStringLiteral("INSERT INTO Log (CO, Broj) VALUES (' 05 ', 'a')"));
    m_conn.exec(QStringLiteral("INSERT INTO Log (CO, Broj) VALUES ('06', 'b')"));
    m_conn.exec(QStringLiteral("INSERT INTO Direktne (Linija) VALUES ('05  ')"));
    m_conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, SecPoImp, SlabSaobracaj) VALUES ('G1', 30, 1)"));
    m_conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, SecPoImp, SlabSaobracaj) VALUES ('G2', 20, 0)"));
    m_conn.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv) VALUES ('011', 'Beograd')"));
    // Log loses its ID column, so the upgrade must number the existing calls 1 and 2 in the order
    // they were inserted.
    dropColumns(QStringLiteral("Log"),
                {QStringLiteral("ID"), QStringLiteral("AccCode"), QStringLiteral("ZapisPoslat")});
    dropColumns(QStringLiteral("Tarif"), {QStringLiteral("SecPoImpSlabSaobracaj")});
    dropColumns(QStringLiteral("Tarifiranje"), {QStringLiteral("IDRec"), QStringLiteral("StartPrice")});
    // MinVreme is a column the upgrade must remove from Tarifiranje.
    m_conn.exec(QStringLiteral("ALTER TABLE Tarifiranje ADD COLUMN MinVreme INTEGER"));
    // The three line columns are narrowed to TEXT(10) so the upgrade must widen them to 20.
    alterColumnType(m_conn, QStringLiteral("Direktne"), QStringLiteral("Linija"), QStringLiteral("TEXT(10)"));
    alterColumnType(m_conn, QStringLiteral("Incoming"), QStringLiteral("CO"), QStringLiteral("TEXT(10)"));
    alterColumnType(m_conn, QStringLiteral("Log"), QStringLiteral("CO"), QStringLiteral("TEXT(10)"));
    m_conn.exec(QStringLiteral("DROP TABLE Kalendar"));

    EXPECT_TRUE(UpdateTables(m_conn));

    Statement calls = m_conn.prepare(QStringLiteral("SELECT ID, CO, AccCode, ZapisPoslat FROM Log ORDER BY ID"));
    QStringList rows;
    while (calls.next())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(calls.integer(0))
                    .arg(calls.text(1), calls.text(2))
                    .arg(calls.integer(3));
    // Each row shows ID|CO|AccCode|ZapisPoslat: keys 1 and 2, CO trimmed, AccCode an empty text
    // and ZapisPoslat 0.
    EXPECT_EQ(rows, (QStringList{"1|05||0", "2|06||0"}));
    EXPECT_EQ(m_conn.declaredWidth(QStringLiteral("Log"), QStringLiteral("CO")), 20);
    EXPECT_EQ(m_conn.declaredWidth(QStringLiteral("Incoming"), QStringLiteral("CO")), 20);
    EXPECT_EQ(m_conn.declaredWidth(QStringLiteral("Direktne"), QStringLiteral("Linija")), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Direktne WHERE Linija = '05'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Log_Soba_naplaceno'")), 1);

    // G1 (SecPoImp 30, SlabSaobracaj 1) must come out as 60.0, and G2 (SlabSaobracaj 0) must stay
    // NULL.
    Statement tariffs = m_conn.prepare(QStringLiteral("SELECT IDTAR, SecPoImpSlabSaobracaj FROM Tarif ORDER BY IDTAR"));
    ASSERT_TRUE(tariffs.next());
    EXPECT_DOUBLE_EQ(tariffs.real(1), 60.0);
    ASSERT_TRUE(tariffs.next());
    EXPECT_TRUE(tariffs.isNull(1));
    tariffs.reset();

    EXPECT_TRUE(m_conn.NedostajeKolona(QStringLiteral("Tarifiranje"), QStringLiteral("MinVreme")));
    Statement prefixes = m_conn.prepare(QStringLiteral("SELECT IDRec, Pozivni, StartPrice FROM Tarifiranje"));
    ASSERT_TRUE(prefixes.next());
    EXPECT_EQ(prefixes.integer(0), 1);
    EXPECT_EQ(prefixes.text(1), QStringLiteral("011"));
    EXPECT_EQ(prefixes.money(2), Money());
    prefixes.reset();
    // The table is looked up in lower case and must still be found.
    EXPECT_TRUE(m_conn.PostojiTabela(QStringLiteral("kalendar")));

    EXPECT_FALSE(UpdateTables(m_conn));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("UpdateTables")));
}

TEST_F(SchemaTest, NumericPulsesSettingConvertsTheColumnWithoutCounting)
{
    VELMORA_FILE_ENGINE_ONLY(); // upgrades of files made by earlier versions
    m_conn.exec(QStringLiteral("INSERT INTO Log (Impuls, Broj) VALUES ('12', 'a')"));
    // Without the setting, Impuls stays TEXT(10).
    EXPECT_FALSE(UpdateTables(m_conn));
    EXPECT_EQ(m_conn.declaredType(QStringLiteral("Log"), QStringLiteral("Impuls")), QStringLiteral("TEXT(10)"));

    settings().SetIniValue(QStringLiteral("Run"), QStringLiteral("ImpulsNumerik"), QStringLiteral("1"));
    // With ImpulsNumerik set to 1, Impuls becomes INTEGER and '12' is stored as the number 12, yet
    // UpdateTables still returns false: this conversion is not counted as a change.
    EXPECT_FALSE(UpdateTables(m_conn));
    EXPECT_EQ(m_conn.declaredType(QStringLiteral("Log"), QStringLiteral("Impuls")), QStringLiteral("INTEGER"));
    Statement q = m_conn.prepare(QStringLiteral("SELECT Impuls, Broj FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant::fromValue(qint64(12)));
    EXPECT_EQ(q.text(1), QStringLiteral("a"));
}

TEST_F(SchemaTest, FailingStatementIsReportedAndTheUpgradeGoesOn)
{
    VELMORA_FILE_ENGINE_ONLY(); // upgrades of files made by earlier versions
    // Dropping Temp sets up a statement that fails, while the Direktne column is something later
    // steps must still restore.
    m_conn.exec(QStringLiteral("DROP TABLE Temp"));
    dropColumns(QStringLiteral("Direktne"), {QStringLiteral("CenaImp")});

    // True despite the failure: CenaImp is added back and TableStampa exists.
    EXPECT_TRUE(UpdateTables(m_conn));
    EXPECT_FALSE(m_conn.NedostajeKolona(QStringLiteral("Direktne"), QStringLiteral("CenaImp")));
    EXPECT_TRUE(m_conn.PostojiTabela(QStringLiteral("TableStampa")));
    const QString log = errorLog();
    // The log must name both the routine and the failed Temp step.
    EXPECT_TRUE(log.contains(QStringLiteral("Subroutine UpdateTables"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Temp Kreirajte Tabelu"))) << log.toStdString();
}

// The step that keeps a call's duration as a number: the calls booked
// before it get their seconds, a call without a duration keeps none, and
// the number is what the text says under the reports' own reading of it.
TEST_F(SchemaTest, StepSixFillsTheSecondsOfTheCallsBookedBefore)
{
    // Worked readings: 00:01:30 gives 60 + 30 = 90, and 10:59:59 gives 36000 + 3540 + 59 = 39599.
    // An apostrophe before the seconds is read like a colon, giving 65. From " 0:5:7" the step
    // stores 300, five minutes without the 7. A lone 5 is read as hours, giving 18000, and a
    // missing duration stays NULL.
    const struct
    {
        const char *trajanje; // nullptr: no duration booked
        QVariant seconds;     // stored by the step
    } cases[] = {
        {"00:01:30", qint64(90)},   {"01:00:00", qint64(3600)}, {"10:59:59", qint64(39599)},
        {"00:01'05", qint64(65)},   {"00:00:00", qint64(0)},    {" 0:5:7", qint64(300)},
        {"5", qint64(18000)},       {nullptr, QVariant()},
    };
    // The file as the program before the step left it.
    if (velmora::test::onServer()) {
        // Drops TrajanjeSek on the server; the file engine instead rebuilds Log without the
        // column.
        m_conn.exec(QStringLiteral("ALTER TABLE Log DROP COLUMN TrajanjeSek"));
    } else {
        dropColumns(QStringLiteral("Log"), {QStringLiteral("TrajanjeSek")});
    }
    // Version 5 makes createSchema run every step from six onward.
    m_conn.setSchemaVersion(5);
    for (const auto &c : cases) {
        Statement insert = m_conn.prepare(QStringLiteral("INSERT INTO Log (Trajanje) VALUES (?)"));
        if (c.trajanje)
            insert.bind(1, c.trajanje);
        else
            insert.bindNull(1);
        insert.run();
    }

    createSchema(m_conn);

    EXPECT_EQ(m_conn.schemaVersion(), SchemaVersion);
    Statement q = m_conn.prepare(QStringLiteral("SELECT Trajanje, TrajanjeSek FROM Log ORDER BY ID"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trajanje ? c.trajanje : "null");
        ASSERT_TRUE(q.next());
        // A NULL becomes an invalid QVariant so it matches the case with no duration.
        EXPECT_EQ(q.isNull(1) ? QVariant() : QVariant(q.integer(1)), c.seconds);
    }
    EXPECT_FALSE(q.next());
}

// The step that drops the date index and the line index, which only repeat
// the first columns of wider ones: they go, the wider ones stay, and the
// searches they served still find the calls.
TEST_F(SchemaTest, StepEightDropsTheIndexesThatWiderOnesRepeat)
{
    // The two narrow indexes are made again so step eight has something to drop.
    m_conn.exec(QStringLiteral("CREATE INDEX Log_Datum ON Log (Datum)"));
    m_conn.exec(QStringLiteral("CREATE INDEX Log_CO ON Log (CO)"));
    // Version 7 makes createSchema run step eight onward.
    m_conn.setSchemaVersion(7);
    m_conn.exec(QStringLiteral("INSERT INTO Log (Datum, CO) VALUES ('2024-03-02 10:00:00', '05')"));
    m_conn.exec(QStringLiteral("INSERT INTO Log (Datum, CO) VALUES ('2024-04-02 10:00:00', '06')"));

    createSchema(m_conn);
    // The lookup indexes an older file may lack are made again at every
    // start: these two are not among them.
    UpdateTables(m_conn);

    EXPECT_EQ(m_conn.schemaVersion(), SchemaVersion);
    EXPECT_FALSE(velmora::test::hasIndex(m_conn, QStringLiteral("Log_Datum")));
    EXPECT_FALSE(velmora::test::hasIndex(m_conn, QStringLiteral("Log_CO")));
    EXPECT_TRUE(velmora::test::hasIndex(m_conn, QStringLiteral("Log_Datum_Trajanje")));
    EXPECT_TRUE(velmora::test::hasIndex(m_conn, QStringLiteral("Log_Linija_Datum_Cena")));
    // Only the second call has a date from April on and CO 06, so the search still finds exactly
    // 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Log WHERE Datum >= '2024-04-01' AND CO = '06'")), 1);
}

// What a writer stores beside a duration text is what the reports read out
// of that text, and nothing where the text is not hours, minutes and
// seconds of two digits each.
TEST_F(SchemaTest, StoredSecondsOfADurationMatchTheReadingOfItsText)
{
    // Only two-digit HH:MM:SS is read: 99:59:59 gives 356400 + 3540 + 59 = 359999, and a trailing
    // blank is allowed (45296). A one-digit hour, a missing seconds part, letters, an empty text,
    // a minus sign and the escaped characters in the last case give no value.
    const struct
    {
        const char *trajanje;
        std::optional<qint64> seconds;
    } cases[] = {
        {"00:01:30", 90},   {"99:59:59", 359999}, {"00:01'05", 65},       {"12:34:56 ", 45296},
        {"1:02:03", {}},    {"00:01", {}},        {"00:01:3x", {}},       {"", {}},
        {"-0:01:30", {}},   {"0a:01:30", {}},     {"\u0661\u0661:00:00", {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.trajanje);
        SCOPED_TRACE(c.trajanje);
        EXPECT_EQ(durationSecondsOf(text), c.seconds);
        // Cases without a value are only checked in C++; the SQL form is compared only where both
        // readings yield seconds.
        if (!c.seconds)
            continue;
        // The SQL fragment reads the bound text through a subquery column t.d, as it would read a
        // table column.
        Statement q = m_conn.prepare(QStringLiteral("SELECT %1 FROM (SELECT ? AS d) t")
                                         .arg(durationSecondsSql(QStringLiteral("t.d"))));
        q.bind(1, text);
        ASSERT_TRUE(q.next());
        // The SQL result is read as a real and compared with the C++ seconds as a double.
        EXPECT_EQ(q.real(0), double(*c.seconds));
    }
}

TEST(DialectTest, FragmentsEvaluateLikeTheJetFunctions)
{
    QTemporaryDir dir;
    Connection conn;
    // Uses its own temporary folder rather than the fixture's.
    ASSERT_EQ(conn.open(velmora::test::location(dir.filePath(QStringLiteral("d.db"))), Key, true), OpenError::None);
    // Every fragment refers to the named placeholder :v; the null case binds position 1 instead.
    const QString v = QStringLiteral(":v");
    const struct
    {
        QString expr;
        QVariant input;
        QVariant expected;
    } cases[] = {
        {Dialect::year(v), QStringLiteral("2024-03-05 10:11:12"), qint64(2024)},
        {Dialect::datePart(QStringLiteral("m"), v), QStringLiteral("2024-03-05 10:11:12"), qint64(3)},
        {Dialect::datePart(QStringLiteral("q"), v), QStringLiteral("2024-12-05 10:11:12"), qint64(4)},
        {Dialect::datePart(QStringLiteral("w"), v), QStringLiteral("2024-03-05 10:11:12"), qint64(3)},
        {Dialect::datePart(QStringLiteral("h"), v), QStringLiteral("2024-03-05 10:11:12"), qint64(10)},
        {Dialect::datePart(QStringLiteral("n"), v), QStringLiteral("2024-03-05 10:11:12"), qint64(11)},
        {Dialect::minuteOfDay(v), QStringLiteral("2024-03-05 10:11:12"), qint64(611)},
        {Dialect::trim(v), QStringLiteral("  05 "), QStringLiteral("05")},
        {Dialect::left(v, 3), QStringLiteral("0113456"), QStringLiteral("011")},
        {Dialect::val(v), QStringLiteral(" 12.5 pulses"), 12.5},
        {Dialect::val(v), QStringLiteral("none"), 0.0},
        {Dialect::val(v), QStringLiteral("-3e2x"), -300.0},
        {Dialect::val(v), QStringLiteral("7."), 7.0},
        {Dialect::val(v), QStringLiteral(".5e"), 0.5},
        {Dialect::val(v), QStringLiteral("+"), 0.0},
        {Dialect::isNull(v), QVariant(), qint64(1)},
        {Dialect::isNull(v), QStringLiteral(""), qint64(0)},
        {Dialect::ifNull(v, QStringLiteral("'-'")), QVariant(), QStringLiteral("-")},
        {Dialect::concat(v, QStringLiteral("'x'")), QStringLiteral("a"), QStringLiteral("ax")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expr.toStdString());
        Statement q = conn.prepare(QStringLiteral("SELECT ") + c.expr);
        if (c.input.isValid())
            q.bind(":v", c.input.toString());
        else
            q.bindNull(1);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0), c.expected);
    }
    conn.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    conn.exec(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
    // limitParameter adds a placeholder for the row limit; binding 2 returns two of the three
    // rows.
    Statement top = conn.prepare(QStringLiteral("SELECT x FROM t ORDER BY x DESC") + Dialect::limitParameter());
    top.bind(1, 2);
    int rows = 0;
    while (top.next())
        ++rows;
    EXPECT_EQ(rows, 2);
    // After the three-row insert, identityQuery reports the last row's key, 3, in a column named
    // ID.
    Statement identity = conn.prepare(Dialect::identityQuery());
    ASSERT_TRUE(identity.next());
    EXPECT_EQ(identity.integer(QStringLiteral("ID")), 3);
}

} // namespace
