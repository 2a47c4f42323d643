// The outgoing call report over a real encrypted call database: filters,
// working hours, the range end, totals over every matching call, the grid
// model's pages, limit and sorting, the print marking and its texts, the
// filter lists and the destination names.
#include "dbtestsupport.h"

#include "core/db/schema.h"
#include "core/desk/printmarks.h"
#include "core/foundation/dates.h"
#include "core/reports/destinationnames.h"
#include "core/reports/outgoingreportmodel.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportlists.h"

#include <QMap>

// Google Test prints failing values through PrintTo, which it finds by argument-dependent lookup.
// That is why these overloads sit in Qt's namespace: QString and QStringList then print as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}
QT_END_NAMESPACE

namespace velmora {
// The same for Money, placed in its own namespace and printed as its plain text.
inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toPlainString().toStdString();
}
} // namespace velmora

namespace velmora::reports {
namespace {

using db::Statement;

// One booked call. Its name is a single letter, so any set or order of calls reads as a string
// such as "EDGCBA". cenaUnits goes through Money::fromUnits, where 10000 units show as 1.00.
struct Call
{
    const char *name;
    const char *datum;
    const char *lokal;
    const char *co;
    const char *soba;
    const char *broj;
    const char *acc;
    const char *trajanje;
    qint64 cenaUnits;
};

// Lines 01 and 02 are registered, 09 is not.  Kalendar: 4 and 5 March
// working 08:00-16:00, 9 March (a Saturday) not working, 7 March missing.
const Call Calls[] = {
    {"A", "2024-03-04 08:30:00", "101", "01", "11", "0631234567", "123", "00:01:30", 10000},
    {"B", "2024-03-04 12:00:00", "102 ", "02", "12", "0641112222", "456", "00:10:00", 20000},
    {"C", "2024-03-04 18:30:00", "101", "01", "11", "0111234567", "", "00:00:45", 30000},
    {"D", "2024-03-09 10:00:00", "103", "02", "13", "0639999999", "12A", "01:00:00", 40000},
    {"E", "2024-03-09 23:59:30", "101", "01", "11", "0217654321", "123", "00:00:20", 50000},
    {"F", "2024-03-05 10:00:00", "101", "09", "11", "0631111111", "123", "00:02:00", 60000},
    {"G", "2024-03-07 09:00:00", "102", "01", "12", "0630000000", "456", "00:03:00", 70000},
    {"H", "2024-03-10 00:00:00", "101", "01", "11", "0631234567", "123", "00:01:00", 80000},
    {"I", "2024-03-03 23:59:59", "101", "01", "11", "0631234567", "123", "00:01:00", 90000},
};

class OutgoingReportTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        db::Transaction tx(m_db);
        addLine("01", "0113001");
        addLine("02", "0113002");
        for (const Call &c : Calls)
            m_ids.insert(QString::fromLatin1(c.name), addCall(c));
        // 480 and 960 are minutes of the day, 08:00 and 16:00. The days are written both with and
        // without a time of day.
        addDay("2024-03-04 00:00:00", true, 480, 960);
        addDay("2024-03-05", true, 480, 960);
        addDay("2024-03-09 00:00:00", false, 0, 0);
        run("INSERT INTO Account (Account, Korisnik) VALUES ('123', 'Petar')");
        // Account 456 has no holder, so the grid shows the code itself as its name.
        run("INSERT INTO Account (Account, Korisnik) VALUES ('456', NULL)");
        tx.commit();
    }

    void run(const char *sql) { m_db.exec(QString::fromLatin1(sql)); }
    void addLine(const char *code, const char *number)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES (?, ?)"))
            .bind(1, code)
            .bind(2, number)
            .run();
    }
    // Returns the new row's ID so m_ids can map the letter to it. Every call is booked with Impuls
    // '3' and no mark.
    qint64 addCall(const Call &c)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Soba, Broj, AccCode, Trajanje, Cena, Impuls, "
                                    "Transfer, stampa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '3', '', 0)"))
            .bind(1, c.datum)
            .bind(2, c.lokal)
            .bind(3, c.co)
            .bind(4, c.soba)
            .bind(5, c.broj)
            .bind(6, c.acc)
            .bind(7, c.trajanje)
            .bind(8, Money::fromUnits(c.cenaUnits))
            .run();
        return m_db.lastInsertId();
    }
    void addDay(const char *datum, bool working, int from, int to)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Kalendar (VremeOd, VremeDo, Vikend, RadniDan, Datum, Naziv) "
                                    "VALUES (?, ?, 0, ?, ?, 'D')"))
            .bind(1, from)
            .bind(2, to)
            .bindBool(3, working)
            .bind(4, datum)
            .run();
    }

    // An unknown ID reads as "?", so a stray row shows up in the compared string.
    QString namesOf(const QList<qint64> &ids) const
    {
        QString names;
        for (qint64 id : ids)
            names += m_ids.key(id, QStringLiteral("?"));
        return names;
    }
    // Sums the prices of the calls whose letters appear in names, and an empty string gives a zero
    // Money. For example, "GB" gives 70000 + 20000 = 90000 units.
    Money priceOf(const QString &names) const
    {
        Money total;
        for (const Call &c : Calls) {
            if (names.contains(QLatin1String(c.name)))
                total += Money::fromUnits(c.cenaUnits);
        }
        return total;
    }
    // Letters of the marked calls, newest first, in the same form as the expected strings.
    QString marked()
    {
        Statement q = m_db.prepare(
            QStringLiteral("SELECT ID FROM Log WHERE %1 ORDER BY Datum DESC").arg(printmarks::markedCondition()));
        QList<qint64> ids;
        while (q.next())
            ids << q.integer(0);
        return namesOf(ids);
    }

    // The period as a user types it, day.month.year. The other fields keep their defaults, which
    // let every call through, both working-hours boxes included.
    static OutgoingReportFilter march()
    {
        OutgoingReportFilter f;
        f.dateFrom = QStringLiteral("04.03.2024");
        f.dateTo = QStringLiteral("09.03.2024");
        return f;
    }

    // Maps each letter to its ID; key() maps an ID back to its letter.
    QMap<QString, qint64> m_ids;
};

// One filter case. The count and total checks are derived from the same expected string as the
// call list.
struct FilterCase
{
    const char *label;
    std::function<void(OutgoingReportFilter &)> change;
    const char *expected; // names, newest first
};

TEST_F(OutgoingReportTest, FiltersPickTheCallsAndTheirCountAndTotal)
{
    using F = OutgoingReportFilter;
    // "10_" uses a one-character wildcard and still matches "102 ", because extensions are
    // compared trimmed. In "063, 064" the blank stays, so " 064" matches nothing and B drops out.
    // "12%" takes 123 (E and A) and 12A (D). For working hours: A at 08:30 and B at 12:00 are
    // inside 08:00–16:00 on a working day. C at 18:30 and Saturday's D and E are outside. G's day,
    // 7 March, has no calendar row, so G is in neither list.
    const FilterCase cases[] = {
        {"no filter: registered lines only, whole last day", [](F &) {}, "EDGCBA"},
        {"extension against the trimmed extension", [](F &f) { f.extension = QStringLiteral("102"); }, "GB"},
        {"extension pattern", [](F &f) { f.extension = QStringLiteral("10_"); }, "EDGCBA"},
        {"line", [](F &f) { f.line = QStringLiteral("02"); }, "DB"},
        {"line pattern", [](F &f) { f.line = QStringLiteral("0_"); }, "EDGCBA"},
        {"line of a number no line has", [](F &f) { f.line = QStringLiteral(""); }, ""},
        {"room", [](F &f) { f.room = QStringLiteral("11"); }, "ECA"},
        {"account", [](F &f) { f.account = QStringLiteral("123"); }, "EA"},
        {"account pattern", [](F &f) { f.account = QStringLiteral("12%"); }, "EDA"},
        {"room and extension",
         [](F &f) {
             f.room = QStringLiteral("12");
             f.extension = QStringLiteral("102");
         },
         "GB"},
        {"prefix with a trailing comma", [](F &f) { f.dialled = QStringLiteral("063,"); }, "DGA"},
        {"two prefixes", [](F &f) { f.dialled = QStringLiteral("063,064"); }, "DGBA"},
        {"a blank after the comma matches nothing", [](F &f) { f.dialled = QStringLiteral("063, 064"); }, "DGA"},
        {"a list of commas only adds nothing", [](F &f) { f.dialled = QStringLiteral(","); }, "EDGCBA"},
        {"except list", [](F &f) { f.except = QStringLiteral("0631234567,0639999999,"); }, "EGCB"},
        {"prefix and except",
         [](F &f) {
             f.dialled = QStringLiteral("063");
             f.except = QStringLiteral("0639999999");
         },
         "GA"},
        {"extension and prefix",
         [](F &f) {
             f.extension = QStringLiteral("101");
             f.dialled = QStringLiteral("021,011");
         },
         "EC"},
        {"in working hours; a day without a calendar row never passes", [](F &f) { f.outsideWorkingHours = false; },
         "BA"},
        {"outside working hours, a non-working day whole", [](F &f) { f.inWorkingHours = false; }, "EDC"},
        {"both boxes unticked: nothing",
         [](F &f) {
             f.inWorkingHours = false;
             f.outsideWorkingHours = false;
         },
         ""},
        {"one day: its 23:59:30 call is in", [](F &f) { f.dateFrom = f.dateTo = QStringLiteral("09.03.2024"); }, "ED"},
        {"an unreadable date: nothing", [](F &f) { f.dateTo = QStringLiteral("31.02.2024"); }, ""},
        {"quotes are values, never SQL", [](F &f) { f.extension = QStringLiteral("1' OR '1'='1"); }, ""},
        {"quotes in a list too", [](F &f) { f.dialled = QStringLiteral("0' OR 1=1 --"); }, ""},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.label);
        OutgoingReportFilter filter = march();
        c.change(filter);
        OutgoingReportQuery query(m_db, filter);
        // A limit of 100 is far above the six matching calls, so every match is listed.
        EXPECT_EQ(namesOf(query.callIds(100)), QString::fromLatin1(c.expected));
        const OutgoingReportTotals totals = query.totals();
        // Count and total cover every matching call: the number of letters and the sum of their
        // prices.
        EXPECT_EQ(totals.count, qint64(qstrlen(c.expected)));
        EXPECT_EQ(totals.total, priceOf(QString::fromLatin1(c.expected)));
    }
}

TEST_F(OutgoingReportTest, ReportOrdersAndResortsTheShownCalls)
{
    OutgoingReportFilter filter = march();
    OutgoingReportQuery byDate(m_db, filter);
    EXPECT_EQ(namesOf(byDate.callIds(100)), "EDGCBA");
    EXPECT_EQ(namesOf(byDate.callIds(3)), "EDG");
    // A column orders the calls shown (the newest three), not all calls.
    EXPECT_EQ(namesOf(byDate.callIds(3, OutgoingSortKey::Price)), "GED");
    EXPECT_EQ(namesOf(byDate.callIds(3, OutgoingSortKey::Duration)), "DGE");
    // Over all six calls the dialled numbers run from 064… down through 0639…, 0631…, 0630… and
    // 021… to 011….
    EXPECT_EQ(namesOf(byDate.callIds(100, OutgoingSortKey::Dialled)), "BDAGEC");

    // orderByDuration orders every matching call before the limit applies: D 01:00:00, B 00:10:00,
    // G 00:03:00, then A, C, E. The first three are therefore DBG, not a reordering of EDG.
    filter.orderByDuration = true;
    OutgoingReportQuery byDuration(m_db, filter);
    EXPECT_EQ(namesOf(byDuration.callIds(100)), "DBGACE");
    EXPECT_EQ(namesOf(byDuration.callIds(3)), "DBG");
}

// Calls booked by this program carry their duration's seconds, older ones
// only the text: any mix of the two orders the same.
TEST_F(OutgoingReportTest, DurationOrderIsTheSameWithStoredSecondsOrWithout)
{
    // SQL expression that computes seconds from the Trajanje text. It is written into TrajanjeSek
    // for the calls chosen in each case.
    const QString seconds = db::durationSecondsSql(QStringLiteral("Trajanje"));
    const struct
    {
        const char *label;
        const char *stored; // the calls that carry the number
    } cases[] = {{"none", ""}, {"all", "ABCDEFGHI"}, {"some", "BDE"}, {"the others", "ACFGHI"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no stored seconds, so an earlier case cannot carry over.
        run("UPDATE Log SET TrajanjeSek = NULL");
        for (const QChar name : QString::fromLatin1(c.stored))
            m_db.prepare(QStringLiteral("UPDATE Log SET TrajanjeSek = %1 WHERE ID = ?").arg(seconds))
                .bind(1, m_ids.value(QString(name)))
                .run();
        OutgoingReportFilter filter = march();
        EXPECT_EQ(namesOf(OutgoingReportQuery(m_db, filter).callIds(3, OutgoingSortKey::Duration)), "DGE");
        filter.orderByDuration = true;
        EXPECT_EQ(namesOf(OutgoingReportQuery(m_db, filter).callIds(100)), "DBGACE");
    }
}

TEST_F(OutgoingReportTest, RowsCarryTheBookedValuesInTheOrderOfTheKeys)
{
    // B's payment time, price and transfer are set to values unlike the seed, so the row must read
    // them from the table.
    m_db.prepare(QStringLiteral("UPDATE Log SET naplata = ?, Cena = ?, Transfer = '105' WHERE ID = ?"))
        .bind(1, QStringLiteral("2024-03-05 07:08:09"))
        .bind(2, Money::fromUnits(12345000))
        .bind(3, m_ids[QStringLiteral("B")])
        .run();
    OutgoingReportQuery query(m_db, march());
    // 987654 is an ID with no call behind it.
    const QList<OutgoingCallRow> rows = query.rows({m_ids[QStringLiteral("B")], 987654, m_ids[QStringLiteral("A")]});
    ASSERT_EQ(rows.size(), 2); // a key without a call is left out
    const OutgoingCallRow &b = rows[0];
    EXPECT_EQ(b.id, m_ids[QStringLiteral("B")]);
    EXPECT_EQ(b.datum, QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
    // lineNumber comes from Direktne through B's line code 02. The extension keeps its trailing
    // blank as booked.
    EXPECT_EQ(b.lineNumber, "0113002");
    EXPECT_EQ(b.lokal, "102 ");
    EXPECT_EQ(b.transfer, "105");
    EXPECT_EQ(b.impuls, "3");
    EXPECT_EQ(b.trajanje, "00:10:00");
    EXPECT_EQ(b.cena, Money::fromUnits(12345000));
    EXPECT_EQ(b.naplata, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(b.accCode, "456");
    EXPECT_EQ(rows[1].id, m_ids[QStringLiteral("A")]);
    // A has no naplata, so its QDateTime stays invalid.
    EXPECT_FALSE(rows[1].naplata.isValid());
}

// Turns the loop index into the column enum that isColumnHidden takes.
OutgoingReportModel::Column col(int c)
{
    return OutgoingReportModel::Column(c);
}

TEST_F(OutgoingReportTest, ModelShowsTheGridColumnsInTheirFormats)
{
    m_db.prepare(QStringLiteral("UPDATE Log SET naplata = ?, Cena = ? WHERE ID = ?"))
        .bind(1, QStringLiteral("2024-03-05 07:08:09"))
        .bind(2, Money::fromUnits(12345000))
        .bind(3, m_ids[QStringLiteral("B")])
        .run();
    // Passing true also fills the room list; with false it stays empty.
    const OutgoingReportLists lists = Startup_Load(m_db, true);
    OutgoingReportOptions options;
    options.hotel = true;
    options.exchangeModel = ExchangeModel::Panasonic;
    OutgoingReportModel model(m_db, options, lists.accounts);
    // Rows are fetched lazily: refresh loads none, and one fetchMore brings the first page, here
    // all six rows.
    ASSERT_TRUE(model.refresh(march()));
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.columnCount(), 13);
    const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
    // Row index 4 in EDGCBA is B. Row numbers are shown counting from 1.
    const int b = 4; // EDGCBA
    EXPECT_EQ(cell(b, OutgoingReportModel::RowNumber), "5");
    EXPECT_EQ(cell(b, OutgoingReportModel::Datum), "04.03.2024 12:00");
    EXPECT_EQ(cell(b, OutgoingReportModel::Vreme), "");
    EXPECT_EQ(cell(b, OutgoingReportModel::Linija), "0113002");
    EXPECT_EQ(cell(b, OutgoingReportModel::Soba), "12");
    EXPECT_EQ(cell(b, OutgoingReportModel::BiraniBroj), "0641112222");
    EXPECT_EQ(cell(b, OutgoingReportModel::Trajanje), "00:10:00");
    // 12345000 units show as 1,234.50, with a thousands comma and two decimals.
    EXPECT_EQ(cell(b, OutgoingReportModel::Cena), "1,234.50");
    EXPECT_EQ(cell(b, OutgoingReportModel::Naplaceno), "05.03.2024 07:08:09");
    EXPECT_EQ(cell(b, OutgoingReportModel::AccName), "456"); // an account without a holder's name
    EXPECT_EQ(cell(5, OutgoingReportModel::AccName), "Petar");
    EXPECT_EQ(cell(1, OutgoingReportModel::AccName), ""); // "12A"
    EXPECT_EQ(cell(5, OutgoingReportModel::Naplaceno), "");
    EXPECT_EQ(model.index(b, OutgoingReportModel::Cena).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.index(b, OutgoingReportModel::Lokal).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(model.headerData(OutgoingReportModel::BiraniBroj, Qt::Horizontal).toString(), "Birani Broj");
    EXPECT_EQ(model.headerData(OutgoingReportModel::Naplaceno, Qt::Horizontal).toString(), "Naplaceno");
    EXPECT_EQ(model.headerData(OutgoingReportModel::AccName, Qt::Horizontal).toString(), "Acc Name");
    EXPECT_EQ(model.totalText(), "1,254.50"); // 1 + 1234.50 + 3 + 4 + 5 + 7

    // Hidden columns: Vreme always, Soba and Naplaceno unless hotel mode.
    for (int c = 0; c < OutgoingReportModel::ColumnCount; ++c) {
        SCOPED_TRACE(c);
        // With hotel true, only Vreme is hidden. isColumnHidden with false also hides Soba and
        // Naplaceno.
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, OutgoingReportModel::HiddenRole).toBool(),
                  c == OutgoingReportModel::Vreme);
        EXPECT_EQ(OutgoingReportModel::isColumnHidden(col(c), false), c == OutgoingReportModel::Vreme ||
                                                                          c == OutgoingReportModel::Soba ||
                                                                          c == OutgoingReportModel::Naplaceno);
    }

    // Account names are filled for PANASONIC only.
    options.exchangeModel = ExchangeModel::Philips;
    OutgoingReportModel philips(m_db, options, lists.accounts);
    philips.refresh(march());
    philips.fetchMore({});
    // Row 5 is A, whose account holder Petar shows under Panasonic but not under Philips.
    EXPECT_EQ(philips.index(5, OutgoingReportModel::AccName).data().toString(), "");
}

TEST_F(OutgoingReportTest, ModelSortsByTheDatabase)
{
    OutgoingReportOptions options;
    // The grid shows three rows, EDG. Cena reorders those three. Trajanje takes the longest of all
    // six, giving DBG. BiraniBroj then reorders the rows now shown: B 064…, D 0639…, G 0630….
    // Vreme has nothing to sort by, so the order stays. Datum returns to the newest three. Equal
    // pulses keep EDG. detailSortKey gives the same strings that a print request's sort key takes,
    // and Impuls maps to "Cena".
    options.rowLimit = 3;
    OutgoingReportModel model(m_db, options, {});
    ASSERT_TRUE(model.refresh(march()));
    const auto shown = [&] {
        // Every page is fetched first, so the string covers the whole grid.
        while (model.canFetchMore({}))
            model.fetchMore({});
        QString names;
        for (int r = 0; r < model.rowCount(); ++r)
            names += m_ids.key(model.call(r)->id);
        return names;
    };
    EXPECT_EQ(shown(), "EDG");
    const struct
    {
        int column;
        const char *expected;
        const char *detailKey;
    } sorts[] = {
        {OutgoingReportModel::Cena, "GED", "Cena"},
        {OutgoingReportModel::Trajanje, "DBG", "Trajanje"},     // the longest of all calls
        {OutgoingReportModel::BiraniBroj, "BDG", "BiraniBroj"}, // the shown ones: the longest
        {OutgoingReportModel::Vreme, "BDG", ""},                // nothing to sort by: the order stays
        {OutgoingReportModel::Datum, "EDG", ""},
        {OutgoingReportModel::Impuls, "EDG", "Cena"}, // equal pulses keep the newest first
    };
    for (const auto &s : sorts) {
        SCOPED_TRACE(s.column);
        model.sort(s.column, Qt::AscendingOrder);
        EXPECT_EQ(shown(), s.expected);
        EXPECT_EQ(model.detailSortKey(), s.detailKey);
        EXPECT_EQ(model.matchingCount(), 6);
    }
}

TEST_F(OutgoingReportTest, RowLimitCutsTheGridButNotTheCountOrTotal)
{
    Money expected = priceOf(QStringLiteral("EDGCBA"));
    {
        db::Transaction tx(m_db);
        for (int i = 0; i < 3450; ++i) {
            // The Call only holds the values; its name "x" is never looked up.
            const Call c{"x", "2024-03-06 00:00:00", "104", "01", "14", "0601", "", "00:00:10", 100 + i};
            m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Cena) VALUES (?, ?, ?, ?, ?)"))
                .bind(1, toIsoText(QDateTime(QDate(2024, 3, 6), QTime(0, 0)).addSecs(i)))
                .bind(2, c.lokal)
                .bind(3, c.co)
                .bind(4, c.broj)
                .bind(5, Money::fromUnits(c.cenaUnits))
                .run();
            expected += Money::fromUnits(c.cenaUnits);
        }
        tx.commit();
    }
    OutgoingReportModel model(m_db, OutgoingReportOptions{}, {});
    ASSERT_TRUE(model.refresh(march()));
    // 6 + 3450 = 3456. The total includes every one of them, though only 2000 are shown.
    EXPECT_EQ(model.matchingCount(), 3456);
    EXPECT_EQ(model.total(), expected);
    EXPECT_EQ(model.shownRows(), 2000);
    // When the limit cuts the list, the label shows both the matching count and the shown count.
    EXPECT_EQ(model.countLabelText(), "3456  Prikazano: 2000");
    // Read page by page, up to the limit and no further.
    EXPECT_EQ(model.rowCount(), 0);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    int pages = 1;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        ++pages;
    }
    // Pages are 200 rows each, so ten fetches reach the 2000 limit and canFetchMore then says no.
    EXPECT_EQ(pages, 10);
    EXPECT_EQ(model.rowCount(), 2000);
    EXPECT_EQ(model.index(1999, OutgoingReportModel::RowNumber).data().toString(), "2000");

    // Under the limit the label is the shown count alone.
    OutgoingReportFilter oneDay = march();
    oneDay.dateFrom = oneDay.dateTo = QStringLiteral("04.03.2024");
    ASSERT_TRUE(model.refresh(oneDay));
    // On 4 March, A, B and C match.
    EXPECT_EQ(model.countLabelText(), "3");

    // A failing statement is reported and leaves the report empty.
    run("ALTER TABLE Direktne RENAME TO Direktne2");
    // Renaming Direktne makes the report's statement fail.
    EXPECT_FALSE(model.refresh(march()));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.total(), Money());
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(OutgoingReportTest, PrintMarksCallsOnEveryLineAndWritesTheNote)
{
    // This mark on H must be gone after the next print.
    printmarks::mark(m_db, QStringLiteral("Log.Datum >= '2024-03-10'")); // left from an earlier print
    const OutgoingReportLists lists = Startup_Load(m_db, false);
    const auto note = [&] {
        Statement q = m_db.prepare(QStringLiteral("SELECT Napomena FROM Vlasnik"));
        return q.next() ? q.text(0) : QStringLiteral("?");
    };

    // The default request gives log1.rpt, and a print with no filter empties the note.
    OutgoingPrintJob job = PeparePrint(m_db, march(), {}, lists);
    EXPECT_EQ(marked(), "EDGFCBA"); // F is on a line missing from Direktne
    EXPECT_EQ(job.marked, 7);
    EXPECT_EQ(job.templateName, "log1.rpt");
    EXPECT_EQ(job.title, "    Od 04.03.2024  Do 09.03.2024");
    EXPECT_EQ(note(), "");

    OutgoingReportFilter f = march();
    f.outsideWorkingHours = false;
    f.extension = QStringLiteral("101");
    f.line = QStringLiteral("01");
    f.account = QStringLiteral("123");
    f.dialled = QStringLiteral("063,");
    // Request {true, "Cena", true, ""} picks logCenaBackup.rpt, as OutgoingTemplateName also
    // checks.
    job = PeparePrint(m_db, f, {true, QStringLiteral("Cena"), true, QString()}, lists);
    EXPECT_EQ(marked(), "A");
    EXPECT_EQ(job.templateName, "logCenaBackup.rpt");
    EXPECT_EQ(job.title,
              "Lokal: 101 Linija: 0113001 Account Name: Petar    Od 04.03.2024  Do 09.03.2024   BACKUP  ...");
    // The note joins the working-hours text and the prefix list, exactly as typed, with CR LF.
    EXPECT_EQ(job.note, QStringLiteral("Pozivi ostvareni U Radno Vreme\r\nIzdvojeni pozivi koji počinju sa: 063,"));
    EXPECT_EQ(note(), job.note);

    f = march();
    f.inWorkingHours = false;
    f.except = QStringLiteral("0639999999");
    job = PeparePrint(m_db, f, {}, lists);
    // Outside working hours gives E, D and C, and the except list drops D. The note keeps the
    // prefix line even though the list is empty.
    EXPECT_EQ(marked(), "EC");
    EXPECT_EQ(note(), QStringLiteral("Pozivi ostvareni Van Radnog vremena\r\nIzdvojeni pozivi koji počinju sa: "));

    f.outsideWorkingHours = false;
    // With both boxes unticked no call passes, and the previous print's marks are cleared.
    PeparePrint(m_db, f, {}, lists);
    EXPECT_EQ(marked(), "");

    // A note is a value: quotes reach the table as they are.
    f = march();
    f.dialled = QStringLiteral("0'6");
    job = PeparePrint(m_db, f, {}, lists);
    EXPECT_EQ(note(), QStringLiteral("Izdvojeni pozivi koji počinju sa: 0'6"));
}

// Printing again leaves exactly the new filter's calls marked, whatever an
// earlier print, a deleted call or a call whose column is empty left
// behind.
TEST_F(OutgoingReportTest, PrintAgainKeepsOnlyTheNewFilterMarked)
{
    const OutgoingReportLists lists = Startup_Load(m_db, false);
    // LogStampa holds one row per marked ID. COUNT always returns a row, so -99 shows only if the
    // query yields none.
    const auto stampa = [&](const char *name) {
        Statement q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM LogStampa WHERE ID = ?"));
        q.bind(1, m_ids.value(QString::fromLatin1(name)));
        return q.next() ? q.integer(0) : -99;
    };
    OutgoingPrintJob job = PeparePrint(m_db, march(), {}, lists);
    EXPECT_EQ(marked(), "EDGFCBA");
    // The same print again (a preview, then the printer).
    job = PeparePrint(m_db, march(), {}, lists);
    // Printing again does not double any mark: there are still seven.
    EXPECT_EQ(marked(), "EDGFCBA");
    EXPECT_EQ(job.marked, 7);

    // C loses its extension, H is marked by ID, and then a mark for ID 987654321, which has no
    // call, is added.
    m_db.prepare(QStringLiteral("UPDATE Log SET Lokal = NULL WHERE ID = ?")).bind(1, m_ids.value("C")).run();
    printmarks::markIds(m_db, {m_ids.value("H")});
    // The mark of a call deleted since.
    m_db.prepare(QStringLiteral("INSERT INTO LogStampa (ID) VALUES (?)")).bind(1, qint64(987654321)).run();
    OutgoingReportFilter f = march();
    f.extension = QStringLiteral("101");
    job = PeparePrint(m_db, f, {}, lists);
    EXPECT_EQ(marked(), "EFA"); // C has no extension now; H is after the period
    EXPECT_EQ(job.marked, 3);
    // The count is 3, so the marks of H and of the missing call are gone as well.
    EXPECT_EQ(printmarks::count(m_db), 3);
    EXPECT_EQ(stampa("A"), 1); // what the report engine reads
    EXPECT_EQ(stampa("C"), 0);
    EXPECT_EQ(stampa("H"), 0);

    // A date that is no date marks nothing and clears every mark.
    f.dateTo = QStringLiteral("31.02.2024");
    job = PeparePrint(m_db, f, {}, lists);
    EXPECT_EQ(marked(), "");
    EXPECT_EQ(job.marked, 0);
}

TEST_F(OutgoingReportTest, ReportConnectionKeepsALargerPageCacheOnTheFile)
{
    useReportPageCache(m_db);
    // The report answers as before on either engine.
    EXPECT_EQ(OutgoingReportQuery(m_db, march()).totals().count, 6);
    if (test::onServer())
        return; // a server keeps its own cache
    Statement q = m_db.prepare(QStringLiteral("PRAGMA cache_size"));
    ASSERT_TRUE(q.next());
    // In SQLite a negative cache_size is a size in KiB, so this value equals ReportPageCacheMiB
    // MiB.
    EXPECT_EQ(q.integer(0), -qint64(ReportPageCacheMiB) * 1024);
}

TEST(OutgoingTemplateName, FollowsDetailSortKeyEarlierDataAndSummaryKind)
{
    const struct
    {
        OutgoingPrintRequest request;
        const char *expected;
    } cases[] = {
        {{true, "", false, ""}, "log.rpt"},
        {{true, "BiraniBroj", false, ""}, "logBiraniBroj.rpt"},
        {{true, "Cena", false, ""}, "logCena.rpt"},
        {{true, "Trajanje", true, ""}, "logTrajanjeBackup.rpt"},
        {{true, "", true, "Account"}, "logBackup.rpt"},
        {{false, "Cena", false, ""}, "log1.rpt"},
        {{false, "", false, "Account"}, "logAccount.rpt"},
        {{false, "", true, "Account"}, "logAccountBackup.rpt"},
        {{false, "", true, "account"}, "log1Backup.rpt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // If the first field is true, the name is "log" plus the detail sort key, and the last
        // field is ignored (logBackup). If it is false, the sort key is ignored and the name is
        // log1, or logAccount when the last field is exactly "Account" ("account" does not count).
        // A true third field adds "Backup".
        EXPECT_EQ(outgoingTemplateName(c.request), c.expected);
    }
}

TEST_F(OutgoingReportTest, FilterListsAndAccountNames)
{
    const OutgoingReportLists lists = Startup_Load(m_db, true);
    EXPECT_EQ(lists.extensionItems, QStringList({"", "101", "102", "102 ", "103"}));
    EXPECT_EQ(lists.lineItems, QStringList({"", "0113001", "0113002"}));
    EXPECT_EQ(lists.roomItems, QStringList({"", "11", "12", "13"}));
    EXPECT_EQ(lists.accountItems, QStringList({"", "", "12A", "456", "Petar"}));
    // With false the room list stays empty.
    EXPECT_TRUE(Startup_Load(m_db, false).roomItems.isEmpty());

    EXPECT_EQ(lists.lineCode(QStringLiteral("0113002")), "02");
    // An empty number gives "%" to match every line. An unknown number gives "", which the filter
    // case "line of a number no line has" shows matches nothing.
    EXPECT_EQ(lists.lineCode(QString()), "%");
    EXPECT_EQ(lists.lineCode(QStringLiteral("999")), "");
    EXPECT_EQ(lists.lineNumber(QStringLiteral("01")), "0113001");

    const AccountNames &a = lists.accounts;
    const struct
    {
        const char *code;
        const char *name;
    } names[] = {
        {"123", "Petar"}, {" 123 ", "Petar"}, {"456", "456"}, {"999", "999"},
        {"12A", ""},      {"", ""},           {"  ", ""},     {"1 2", ""},
    };
    // Codes are trimmed first. A code with no holder or no row shows itself when it is all digits,
    // while 12A, blanks and "1 2" show nothing.
    for (const auto &n : names) {
        SCOPED_TRACE(n.code);
        EXPECT_EQ(a.SifraAccount(QString::fromLatin1(n.code)), n.name);
    }
    EXPECT_EQ(a.codeForName(QStringLiteral("Petar")), "123");
    // An empty name gives "%" for every account, and an unknown name gives "".
    EXPECT_EQ(a.codeForName(QString()), "%");
    EXPECT_EQ(a.codeForName(QStringLiteral("Nobody")), "");

    EXPECT_EQ(callDateSpan(m_db), qMakePair(QStringLiteral("03.03.2024"), QStringLiteral("10.03.2024")));
    EXPECT_TRUE(hasCalendar(m_db));
    run("DELETE FROM Kalendar");
    EXPECT_FALSE(hasCalendar(m_db));
}

TEST_F(OutgoingReportTest, DestinationNameOfTheLongestPrefix)
{
    for (const auto &[prefix, name] :
         {std::pair{"063", "@Mobilna 063"}, std::pair{"0631", "Telenor"}, std::pair{"011", "Beograd"},
          std::pair{"0631", "Later row"}, std::pair{"9", "Devetka"}}) {
        m_db.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv) VALUES (?, ?)"))
            .bind(1, prefix)
            .bind(2, name)
            .run();
    }
    DestinationNames names(m_db);
    const struct
    {
        const char *dialled;
        const char *digits;
        const char *name;
    } cases[] = {
        {"0631234567", "0631234567", "Telenor"}, // longest prefix, first row of it
        {"0639", "0639", "Mobilna 063"},         // "@" not shown
        {"#*0111234", "0111234", "Beograd"},     {"*", "9", "Devetka"}, {"0991", "0991", ""}, {"", "", ""},
    };
    // 0631 beats 063 as the longer prefix, and of the two 0631 rows the first one inserted wins. A
    // leading "@" in the name is not shown, digits after # and * are still matched, and a number
    // with no known prefix gets an empty name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialled);
        EXPECT_EQ(DestinationNames::dialledDigits(QString::fromLatin1(c.dialled)), c.digits);
        EXPECT_EQ(names.lookup(QString::fromLatin1(c.dialled)), QString::fromUtf8(c.name));
    }
}

TEST_F(OutgoingReportTest, SchemaStepAddsTheReportIndexesToAnOlderFile)
{
    const QStringList indexes = {"Log_Linija_Datum_Cena", "Log_Lokal_Datum", "Log_AccCode_Datum", "Kalendar_Dan"};
    const auto present = [&] {
        QStringList found;
        for (const QString &name : indexes) {
            if (test::hasIndex(m_db, name))
                found << name;
        }
        return found;
    };
    EXPECT_EQ(present(), indexes);
    for (const QString &name : indexes)
        m_db.exec(QStringLiteral("DROP INDEX %1").arg(name));
    // With the indexes dropped and the version set back to 2, createSchema must add the indexes
    // again.
    m_db.setSchemaVersion(2);
    db::createSchema(m_db);
    EXPECT_EQ(present(), indexes);
    // The marks are no column of the calls any more: nothing indexes it.
    EXPECT_FALSE(test::hasIndex(m_db, QStringLiteral("Log_stampa")));
    db::createSchema(m_db);
    // After createSchema the file is at SchemaVersion.
    EXPECT_EQ(m_db.schemaVersion(), db::SchemaVersion);
    // The working-hours test still gives the same calls through the index.
    OutgoingReportFilter f = march();
    f.outsideWorkingHours = false;
    // Same result as the working-hours filter case, BA.
    EXPECT_EQ(namesOf(OutgoingReportQuery(m_db, f).callIds(10)), "BA");
}

} // namespace
} // namespace velmora::reports
