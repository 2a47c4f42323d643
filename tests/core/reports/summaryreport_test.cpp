// The summary reports over a real encrypted call database: the totals per
// month and per year equal the sum of the calls they cover (lines, a group,
// the extra columns, a year boundary), the years are listed newest first,
// the staged rows carry what the printed summary shows, and the line picker
// stores and restores its choice.
#include "dbtestsupport.h"

#include "core/foundation/settingkeys.h"
#include "core/reports/pickerchoice.h"
#include "core/reports/summarymodel.h"
#include "core/reports/summaryreport.h"

#include <QMap>

namespace velmora::reports {
namespace {

struct Call
{
    const char *datum;
    const char *co;
    const char *lokal;
    const char *broj;
    qint64 cena; // ten-thousandths
};

// Two lines and a line Direktne does not know, three extensions, calls on
// both sides of a year's end.
const Call Calls[] = {
    {"2023-12-31 23:59:59", "01", "101", "0049301234", 50000},
    {"2024-01-01 00:00:00", "01", "101", "0112223334", 10000},
    {"2024-01-15 10:00:00", "02", "102", "0049301235", 70000},
    {"2024-01-31 23:59:59", "01", "103", "0631112223", 30000},
    {"2024-02-01 00:00:00", "02", "101", "0041445566", 90000},
    {"2024-02-29 12:00:00", "09", "102", "0114445556", 20000},
    {"2024-12-31 23:59:59", "01", "102", "0033123456", 40000},
    {"2025-01-01 00:00:01", "02", "103", "0115556667", 15000},
};

class SummaryReportTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '0115550001', 1), "
                                 "('02', '0115550002', 1)"));
        db::Statement insert =
            m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Lokal, Broj, Cena) VALUES (?, ?, ?, ?, ?)"));
        for (const Call &c : Calls) {
            // reset readies the one prepared insert for the next call's values, so a single
            // statement writes every row of Calls.
            insert.reset();
            // Money::fromUnits takes the ten-thousandths as they are: 70000 is the amount the
            // model later prints as "7.00".
            insert.bind(1, c.datum).bind(2, c.co).bind(3, c.lokal).bind(4, c.broj).bind(5, Money::fromUnits(c.cena));
            insert.run();
        }
    }
};

// What the summary must say, summed from the calls themselves.
struct Expected
{
    // Amounts are in ten-thousandths, as Call::cena. The extra pair covers only the calls that the
    // filter's extra column matches.
    qint64 count = 0;
    qint64 amount = 0;
    qint64 extraCount = 0;
    qint64 extraAmount = 0;
};

// Builds the reference from Calls with the report's filter rules. A monthly sum keeps only the
// given year and keys by month; otherwise it keys by year. The line filter applies unless all
// lines are chosen, and a group applies only when it is switched on. QMap keeps its keys
// ascending, and that is the order the report rows are compared in. A period with no matching call
// gets no entry.
QMap<int, Expected> sumCalls(bool monthly, int year, const SummaryFilter &f)
{
    QMap<int, Expected> m;
    for (const Call &c : Calls) {
        const QString datum = QString::fromLatin1(c.datum);
        if (monthly && datum.left(4).toInt() != year)
            continue;
        if (!f.lines.all && !f.lines.codes.contains(QString::fromLatin1(c.co)))
            continue;
        // An empty group restricts nothing, which is what the EmptyGroup case checks.
        if (f.group && !f.extensions.isEmpty() && !f.extensions.contains(QString::fromLatin1(c.lokal)))
            continue;
        // m[key] creates a zeroed entry the first time a key is seen. For example, "2024-02-29
        // 12:00:00" gives key 2 when monthly and 2024 otherwise.
        Expected &e = m[monthly ? datum.mid(5, 2).toInt() : datum.left(4).toInt()];
        ++e.count;
        e.amount += c.cena;
        const bool starts = QString::fromLatin1(c.broj).startsWith(f.extra.text);
        // StartsWith counts the numbers that begin with the text, and NotStartsWith counts those
        // that don't. With NotStartsWith "00", 0112223334 counts and 0049301234 does not. An unset
        // extra counts nothing.
        if (f.extra.isSet() && starts == (f.extra.mode == SummaryExtra::Mode::StartsWith)) {
            ++e.extraCount;
            e.extraAmount += c.cena;
        }
    }
    return m;
}

// One parameter set. lines is the stored text that LineSelection::parse reads, and group lists the
// extensions, used only when useGroup is true.
struct SummaryCase
{
    const char *name;
    bool monthly;
    int year;
    const char *lines; // as stored
    QStringList group;
    bool useGroup;
    SummaryExtra extra;
};

class SummaryTotals : public SummaryReportTest, public ::testing::WithParamInterface<SummaryCase>
{
};

// Monthly cases run PopuniTabelu for one year and the others run PopuniTabeluG over all years.
// Rows are matched to the reference's ascending keys by position, so a missing, extra or
// misordered period fails.
TEST_P(SummaryTotals, equalTheSumOfTheCallsTheyCover)
{
    const SummaryCase &c = GetParam();
    SummaryFilter f;
    f.lines = LineSelection::parse(QString::fromLatin1(c.lines));
    f.group = c.useGroup;
    f.extensions = c.group;
    f.extra = c.extra;
    const QList<SummaryRow> rows = c.monthly ? PopuniTabelu(m_db, c.year, f) : PopuniTabeluG(m_db, f);
    const QMap<int, Expected> expected = sumCalls(c.monthly, c.year, f);
    // The sizes are checked first so that rows[i] never reads past the list. It also requires that
    // a period without calls produces no row.
    ASSERT_EQ(rows.size(), expected.size());
    int i = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it, ++i) {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(rows[i].period, it.key());
        EXPECT_EQ(rows[i].count, it->count);
        EXPECT_EQ(rows[i].amount.units(), it->amount);
        EXPECT_EQ(rows[i].extraCount, it->extraCount);
        EXPECT_EQ(rows[i].extraAmount.units(), it->extraAmount);
    }
}

using Mode = SummaryExtra::Mode;

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryTotals,
    ::testing::Values(SummaryCase{"AllLinesMonthly", true, 2024, "*", {}, false, {Mode::StartsWith, "00"}},
                      SummaryCase{"OneLineMonthly", true, 2024, "01", {}, false, {Mode::StartsWith, "00"}},
                      SummaryCase{"NationalCalls", true, 2024, "01,02", {}, false, {Mode::NotStartsWith, "00"}},
                      SummaryCase{"GroupMonthly", true, 2024, "*", {"101", "103"}, true, {Mode::StartsWith, "004"}},
                      SummaryCase{"YearEndMonthly", true, 2023, "*", {}, false, {}},
                      SummaryCase{"AllYears", false, 0, "*", {}, false, {Mode::StartsWith, "00"}},
                      SummaryCase{"GroupYears", false, 0, "02", {"103"}, true, {Mode::NotStartsWith, "0049"}},
                      SummaryCase{"NoLineChosen", false, 0, "", {}, false, {}},
                      SummaryCase{"EmptyGroup", true, 2024, "*", {}, true, {}}),
    [](const ::testing::TestParamInfo<SummaryCase> &info) { return std::string(info.param.name); });

// outsideLineCount gives 2, the Direktne rows, although Log holds three line codes. An empty
// stored choice selects none of the two lines.
TEST_F(SummaryReportTest, yearsNewestFirstAndLineCount)
{
    EXPECT_EQ(summaryYears(m_db), (QList<int>{2025, 2024, 2023}));
    EXPECT_EQ(outsideLineCount(m_db), 2);
    EXPECT_EQ(lineButtonText(LineSelection::parse(QString()).selectedCount(2), 2),
              QStringLiteral("Telefonske Linije ( 0 Od 2 )"));
}

TEST_F(SummaryReportTest, extraColumnsTextsAndMonthNames)
{
    // The text is trimmed, so " 00 " yields the header Broj=00....
    const SummaryExtra starts = SummaryExtra::from(true, QStringLiteral(" 00 "), false, QStringLiteral("9"));
    EXPECT_EQ(starts.countHeader(), QStringLiteral("Broj=00..."));
    EXPECT_EQ(starts.amountHeader(), QStringLiteral("Iznos"));
    EXPECT_EQ(SummaryExtra::from(false, QString(), true, QStringLiteral("00")).countHeader(),
              QStringLiteral("Broj<>00..."));
    // Text of only spaces trims to nothing and leaves the extra unset.
    EXPECT_FALSE(SummaryExtra::from(true, QStringLiteral("  "), false, QStringLiteral("00")).isSet());
    EXPECT_EQ(MonthText(1), QStringLiteral("Januar"));
    EXPECT_EQ(MonthText(12), QStringLiteral("Decembar"));
    EXPECT_EQ(MonthText(13), QString());

    // A month with calls but none matching shows "0" and "0".
    SummaryTableModel model(true);
    SummaryFilter f;
    f.lines.all = true;
    f.extra = SummaryExtra::from(true, QStringLiteral("0049"), false, QString());
    // 2024 has calls in January, February and December, hence three rows with February at index 1.
    // Neither February number starts with 0049, so both of its extra cells show 0.
    model.setRows(PopuniTabelu(m_db, 2024, f), f.extra);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, SummaryTableModel::Period).data().toString(), QStringLiteral("Februar"));
    EXPECT_EQ(model.index(1, SummaryTableModel::ExtraCount).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(model.index(1, SummaryTableModel::ExtraAmount).data().toString(), QStringLiteral("0"));
    // January's one 0049 call costs 70000 ten-thousandths, shown with two decimals.
    EXPECT_EQ(model.index(0, SummaryTableModel::ExtraAmount).data().toString(), QStringLiteral("7.00"));
    EXPECT_EQ(model.headerData(SummaryTableModel::ExtraCount, Qt::Horizontal).toString(),
              QStringLiteral("Broj=0049..."));
}

TEST_F(SummaryReportTest, stagedRowsCarryThePrintedSummary)
{
    // A stale row placed first. The count of three rows below leaves no room for it, so staging
    // must remove it.
    m_db.exec(QStringLiteral("INSERT INTO TableStampa (Tekst1) VALUES ('old')"));
    SummaryFilter f;
    f.lines.all = true;
    f.extra = SummaryExtra::from(true, QStringLiteral("00"), false, QString());
    SummaryStaging s;
    s.monthly = true;
    s.year = 2024;
    s.extra = true;
    s.countHeader = f.extra.countHeader();
    s.amountHeader = f.extra.amountHeader();
    s.group = QStringLiteral("Prodaja");
    s.lineNote = summaryLineNote(QStringLiteral("*"));
    // The first staged row carries the period name, the four figures, the year, both column
    // headers and the group with its label. The line note goes to Vlasnik.
    StageSummary(m_db, PopuniTabelu(m_db, 2024, f), s);
    db::Statement q = m_db.prepare(QStringLiteral("SELECT Tekst1, BrojInt1, BrojReal1, BrojInt2, BrojReal2, Tekst2, "
                                                  "Tekst3, Tekst4, Tekst5 FROM TableStampa ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("Januar"));
    // January, as in AllLinesMonthly: 3 calls worth 110000, one of them starting with 00 worth
    // 70000.
    EXPECT_EQ(q.integer(1), 3);
    EXPECT_EQ(q.money(2).units(), 110000);
    EXPECT_EQ(q.integer(3), 1);
    EXPECT_EQ(q.money(4).units(), 70000);
    EXPECT_EQ(q.text(5), QStringLiteral("2024"));
    EXPECT_EQ(q.text(6), QStringLiteral("Broj=00..."));
    EXPECT_EQ(q.text(7), QStringLiteral("Iznos"));
    EXPECT_EQ(q.text(8), QStringLiteral("Grupa Lokala:Prodaja"));
    int rows = 1;
    while (q.next())
        ++rows;
    // One row per month with calls, and the old row is gone.
    EXPECT_EQ(rows, 3);
    db::Statement note = m_db.prepare(QStringLiteral("SELECT Napomena FROM Vlasnik"));
    ASSERT_TRUE(note.next());
    EXPECT_EQ(note.text(0), QStringLiteral("Sve tel. linije"));
}

TEST_F(SummaryReportTest, pickerStoresAndRestoresItsChoice)
{
    // A third line, so that a choice of some lines can be told apart from a choice of all of them.
    m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('03', '0115550003', 1)"));
    PickerChoice lines(m_db, PickerKind::Lines);
    EXPECT_EQ(lines.items(), (QStringList{"0115550001", "0115550002", "0115550003"}));
    // Shown by number, stored by code; every line is "*".
    EXPECT_EQ(lines.stored({true, false, true}), QStringLiteral("01,03"));
    EXPECT_EQ(lines.ticked(QStringLiteral("01,03")), (QList<bool>{true, false, true}));
    EXPECT_EQ(lines.stored({true, true, true}), QStringLiteral("*"));
    EXPECT_EQ(lines.ticked(QStringLiteral("*")), (QList<bool>{true, true, true}));
    EXPECT_EQ(lines.stored({false, false, false}), QString());
    // A code no longer in Direktne ticks nothing.
    EXPECT_EQ(lines.ticked(QStringLiteral("77,02")), (QList<bool>{false, true, false}));

    PickerChoice extensions(m_db, PickerKind::Extensions);
    // These are the three extensions the calls use, in ascending order.
    EXPECT_EQ(extensions.items(), (QStringList{"101", "102", "103"}));
    // Every extension ticked is still the list, never "*".
    EXPECT_EQ(extensions.stored({true, true, true}), QStringLiteral("101,102,103"));
    // 999 is unknown and ticks nothing.
    EXPECT_EQ(extensions.ticked(QStringLiteral("103,999")), (QList<bool>{false, false, true}));
}

} // namespace
} // namespace velmora::reports
