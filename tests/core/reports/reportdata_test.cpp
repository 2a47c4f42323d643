// The report's own reading of the prepared data: only marked calls, in the
// template's order and groups, money as "#,##0.00", totals, TableStampa and
// the note, over a real encrypted database.
#include "reportdb.h"

#include "core/reports/reportdata.h"

using namespace velmora;
using namespace velmora::reports;
using velmora::test::CallRow;
using velmora::test::ReportDbTest;

namespace {

// Adds four calls to the base fixture's database, three of them marked for printing, together with
// an owner and a note, and gives the tests a helper that reads one column out of the report's
// rows.
class ReportDataTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // If the base SetUp failed, m_db is not open and the inserts below would fail as well.
        if (HasFatalFailure())
            return;
        // Prices are in ten-thousandths: 12345000 is 1234.50, 505000 is 50.50 and 15000 is 1.50.
        // The unmarked 999 call costs 9999.00 and must stay out of every total.
        addCall({"2024-03-02 09:15:00", "102", "0113334444", "00:10:00", 12345000, true});
        addCall({"2024-03-01 08:00:00", "101", "063111222", "00:00:45", 505000, true});
        addCall({"2024-03-01 07:00:00", "101", "999", "00:01:00", 99990000, false});
        addCall({"2024-03-03 10:30:59", "101", "0642223333", "01:02:03", 15000, true});
        // The note is stored with CRLF, and the report must hand it on with LF.
        setNote(QStringLiteral("Pozivi ostvareni U Radno Vreme\r\nIzdvojeni pozivi"));
    }

    // Gives the value under name from each row, in the rows' order.
    QStringList column(const QList<ReportRow> &rows, const QString &name)
    {
        QStringList values;
        for (const ReportRow &row : rows)
            values << row.value(name);
        return values;
    }
};

TEST_F(ReportDataTest, MarkedCallsOnlyWithMoneyDatesTotalsAndTheNote)
{
    ReportData data(dbPath(), test::ReportKey);
    // An empty string means the load succeeded; anything else is the error text.
    ASSERT_EQ(data.load(), QString());
    const ReportContent &c = data.content();

    // The unmarked 999 call is left out; calls come oldest first.
    EXPECT_EQ(column(c.rows, QStringLiteral("broj")), (QStringList{"063111222", "0113334444", "0642223333"}));
    EXPECT_EQ(column(c.rows, QStringLiteral("cena")), (QStringList{"50.50", "1,234.50", "1.50"}));
    // "2024-03-01 08:00:00" is shown day first, without the seconds.
    EXPECT_EQ(c.rows.first().value(QStringLiteral("datum")), QStringLiteral("01.03.2024 08:00"));
    EXPECT_EQ(c.rows.first().value(QStringLiteral("lokal")), QStringLiteral("101"));
    EXPECT_TRUE(c.rows.first().contains(QStringLiteral("acccode"))); // every column, by its name in lower case
    // 50.50 + 1,234.50 + 1.50 = 1,286.50; the unmarked call's 9999.00 is not counted.
    EXPECT_EQ(c.totals.value(QStringLiteral("cena")), QStringLiteral("1,286.50"));
    // 45 s + 600 s + 3723 s = 4368 s, which is 1 h 12 min 48 s.
    EXPECT_EQ(c.totals.value(QStringLiteral("trajanje")), QStringLiteral("01:12:48"));
    // Three marked calls, each booked by addCall with Impuls "2".
    EXPECT_EQ(c.totals.value(QStringLiteral("impuls")), QStringLiteral("6"));
    EXPECT_EQ(c.note, QStringLiteral("Pozivi ostvareni U Radno Vreme\nIzdvojeni pozivi"));
    // The organisation is the Vlasnik ime that setNote wrote by default.
    EXPECT_EQ(c.organisation, QStringLiteral("Hotel Velmora"));
    EXPECT_TRUE(c.groups.isEmpty());
}

TEST_F(ReportDataTest, TemplateOrderAndGroupsWithSubtotals)
{
    ReportData data(dbPath(), test::ReportKey);
    // Id follows insert order. Number sorts the text ascending. Price (1,234.50, 50.50, 1.50) and
    // Duration (01:02:03, 00:10:00, 00:00:45) sort descending. Date sorts oldest first.
    const struct
    {
        ReportOrder order;
        QStringList numbers;
    } cases[] = {
        {ReportOrder::Id, {"0113334444", "063111222", "0642223333"}},
        {ReportOrder::Number, {"0113334444", "063111222", "0642223333"}},
        {ReportOrder::Price, {"0113334444", "063111222", "0642223333"}},
        {ReportOrder::Duration, {"0642223333", "0113334444", "063111222"}},
        {ReportOrder::Date, {"063111222", "0113334444", "0642223333"}},
    };
    for (const auto &c : cases) {
        ReportSelection selection;
        selection.order = c.order;
        // One ReportData is loaded again for each selection, so every load replaces the previous
        // content.
        ASSERT_EQ(data.load(selection), QString());
        EXPECT_EQ(column(data.content().rows, QStringLiteral("broj")), c.numbers) << int(c.order);
    }

    ReportSelection byExtension;
    byExtension.groupBy = QStringLiteral("lokal");
    ASSERT_EQ(data.load(byExtension), QString());
    const QList<ReportGroup> &groups = data.content().groups;
    // The marked calls are on extensions 101 and 102; the unmarked 999 call on 101 adds no group.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].key, QStringLiteral("101"));
    EXPECT_EQ(column(groups[0].rows, QStringLiteral("broj")), (QStringList{"063111222", "0642223333"}));
    // 50.50 + 1.50 on extension 101.
    EXPECT_EQ(groups[0].totals.value(QStringLiteral("cena")), QStringLiteral("52.00"));
    EXPECT_EQ(groups[1].key, QStringLiteral("102"));
    EXPECT_EQ(groups[1].totals.value(QStringLiteral("cena")), QStringLiteral("1,234.50"));
    // Grouping leaves the grand total as it was.
    EXPECT_EQ(data.content().totals.value(QStringLiteral("cena")), QStringLiteral("1,286.50"));
}

TEST_F(ReportDataTest, OtherSourcesAndTableStampa)
{
    addOtherCalls();
    // 1234567 ten-thousandths shows as "123.46" and 10000 as "1.00"; the totals are 124.46 and 12
    // + 3 = 15.
    addStampaRow(QStringLiteral("Januar"), 12, 1234567);
    addStampaRow(QStringLiteral("Februar"), 3, 10000);
    const struct
    {
        ReportSource source;
        const char *column;
        const char *value;
    } cases[] = {
        {ReportSource::Incoming, "ring", "5"},
        {ReportSource::InternalCall, "destination", "102"},
        {ReportSource::PorukeSaCentrale, "poruka", "Budjenje"},
        {ReportSource::TableStampa, "tekst1", "Januar"},
    };
    for (const auto &c : cases) {
        ReportData data(dbPath(), test::ReportKey, c.source);
        ASSERT_EQ(data.load(), QString()) << qPrintable(tableName(c.source));
        ASSERT_FALSE(data.content().rows.isEmpty());
        // Each source's columns are also keyed by their names in lower case.
        EXPECT_EQ(data.content().rows.first().value(QLatin1String(c.column)), QLatin1String(c.value));
        EXPECT_FALSE(data.content().totals.contains(QStringLiteral("cena")));
    }
    // The template's source wins over the caller's.
    ReportData data(dbPath(), test::ReportKey, ReportSource::Log);
    ReportSelection stampa;
    stampa.source = ReportSource::TableStampa;
    ASSERT_EQ(data.load(stampa), QString());
    EXPECT_EQ(column(data.content().rows, QStringLiteral("brojreal1")), (QStringList{"123.46", "1.00"}));
    EXPECT_EQ(data.content().totals.value(QStringLiteral("brojreal1")), QStringLiteral("124.46"));
    EXPECT_EQ(data.content().totals.value(QStringLiteral("brojint1")), QStringLiteral("15"));
}

TEST_F(ReportDataTest, FailuresGiveAnErrorTextAndNoRows)
{
    // A successful load first fills the rows, so the emptiness checked after the failed load
    // proves that a failure clears them.
    ReportData loaded(dbPath(), test::ReportKey);
    ASSERT_EQ(loaded.load(), QString());
    ASSERT_FALSE(loaded.content().rows.isEmpty());

    ReportSelection noSuchColumn;
    noSuchColumn.groupBy = QStringLiteral("nema");
    EXPECT_NE(loaded.load(noSuchColumn).indexOf(QStringLiteral("nema")), -1);
    EXPECT_TRUE(loaded.content().rows.isEmpty());

    ReportSelection priceOfMessages;
    priceOfMessages.source = ReportSource::PorukeSaCentrale;
    priceOfMessages.order = ReportOrder::Price;
    // Ordering the messages table by price fails with an error that names the cena column.
    EXPECT_NE(loaded.load(priceOfMessages).indexOf(QStringLiteral("cena")), -1);

    if (!test::onServer()) { // the file's key
        ReportData wrongKey(dbPath(), QStringLiteral("wrong"));
        EXPECT_NE(wrongKey.load().indexOf(QStringLiteral("lozinka")), -1);
    }
    ReportData missing(path(QStringLiteral("nema.mdb")), test::ReportKey);
    EXPECT_NE(missing.load().indexOf(QStringLiteral("nema.mdb")), -1);
    // Loading a missing file reports its name and does not create it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nema.mdb"))));
}

TEST(ReportSourceNames, OnlyTheFixedTablesAreKnown)
{
    EXPECT_EQ(sourceFromName(QStringLiteral("incoming")), ReportSource::Incoming);
    EXPECT_EQ(tableName(ReportSource::PorukeSaCentrale), QStringLiteral("PorukeSaCentrale"));
    // Only exact table names pass, though case does not matter ("incoming"); SQL text, a trailing
    // blank, a table that is not a call source and an empty name are all refused.
    for (const char *name : {"Log; DROP TABLE Log", "Log ", "Vlasnik", "sqlite_master", ""})
        EXPECT_FALSE(sourceFromName(QLatin1String(name)).has_value()) << name;
}

} // namespace

// A report of the calls a page shows: exactly the calls of the keys, marked
// or not, in the template's order, over bound key lists of any length; the
// marks of the desks' printing stay as they were.
TEST_F(ReportDataTest, ByKeysReadsExactlyThoseCalls)
{
    // Maps each number to its Log ID, including the unmarked 999 call.
    QHash<QString, qint64> ids;
    {
        // The block ends the statement before any report reads the database.
        db::Statement q = m_db.prepare(QStringLiteral("SELECT ID, Broj FROM Log"));
        while (q.next())
            ids.insert(q.text(1), q.integer(0));
    }
    struct Case
    {
        QList<qint64> keys;
        QStringList numbers; // oldest first
    };
    QList<qint64> many; // past one statement's list, keys without calls among them
    // The keys run from 599 below the 999 call's ID to 600 above it, so the other calls' nearby
    // IDs fall inside too, among many keys that match no row.
    for (qint64 id = 1; id <= 1200; ++id)
        many.append(id + ids.value(QStringLiteral("999")) - 600);
    // Keys select rows whether marked or not. No keys give no rows rather than all rows. Over many
    // keys the 999 call, at 07:00 on 01.03, comes first.
    const QList<Case> cases{
        {{ids.value(QStringLiteral("999")), ids.value(QStringLiteral("0642223333"))}, {"999", "0642223333"}},
        {{ids.value(QStringLiteral("0113334444"))}, {"0113334444"}},
        {{}, {}},
        {{987654321}, {}},
        {many, {"999", "063111222", "0113334444", "0642223333"}},
    };
    for (const Case &c : cases) {
        ReportData data(m_db);
        data.setKeys(c.keys);
        ASSERT_EQ(data.load(), QString());
        EXPECT_EQ(column(data.content().rows, QStringLiteral("broj")), c.numbers) << c.keys.size() << " keys";
    }
    // Reading by keys leaves the three marks made by addCall untouched.
    EXPECT_EQ(printmarks::count(m_db), 3);
}
