// Re-pricing of booked calls and the tariff package analysis, over a real
// encrypted call database: tariffs, lines and packages change after the
// calls were booked.

#include "reportdb.h"

#include "core/foundation/keappini.h"
#include "core/records/callbooking.h"
#include "core/records/recordlayout.h"
#include "core/reports/packageanalysis.h"
#include "core/reports/repricing.h"
#include "core/tariff/tariffcache.h"

#include <algorithm>
#include <map>

namespace velmora::test {
namespace {

// naplaceno marks a call as already paid and govornica a call from a cabin; repricing leaves both
// alone.
struct Booked
{
    const char *name;
    const char *datum;
    const char *co;
    const char *broj;
    const char *trajanje;
    qint64 cena; // ten-thousandths, as booked under the old data
    bool naplaceno = false;
    bool govornica = false;
};

// Booked under the old data: zone Z1 (prefix 011) 30 s a pulse, line 2 at
// 2.00 a pulse, package 3 at 0.10 a minute.  The default zone G1 is 60 s.
// Line 1: 1.00 a pulse plus a start fee of 0.50.
const Booked Calls[] = {
    {"zone", "2024-03-04 10:00:00", "1", "011123456", "00:01'00", 25000},       // 2 pulses -> 3
    {"unchanged", "2024-03-04 11:00:00", "1", "0641234567", "00:01'00", 15000}, // G1: 1 pulse
    {"linePrice", "2024-03-05 09:00:00", "2", "0641234567", "00:01'00", 20000}, // 2.00 -> 2.50
    {"paid", "2024-03-05 12:00:00", "1", "011123456", "00:01'00", 25000, true}, // never touched
    {"cabin", "2024-03-06 12:00:00", "1", "011123456", "00:01'00", 25000, false, true},
    {"outside", "2024-04-01 12:00:00", "1", "011123456", "00:01'00", 25000},  // after the period
    {"rounding", "2024-03-31 23:59:30", "1", "011123456", "00:01'00", 35010}, // 3.501 ~ 3.50
    {"short", "2024-03-07 08:00:00", "1", "011123456", "00:00'05", 15000},    // ignored seconds
    {"package", "2024-03-08 08:00:00", "7", "0641234567", "00:02'00", 2000},  // 0.20 -> 0.30
    {"otherPackage", "2024-03-08 09:00:00", "8", "0641234567", "00:02'00", 2000},
};

class RepricingTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // Clears tariffs cached by an earlier test so that this database's rows are read.
        TariffCache::invalidate();
        m_db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        m_db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)"));
        m_db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'BG', 'Z1')"));
        m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp, Start, Tarifiranje, Seconds_Ignore) "
                                 "VALUES ('1', 10000, 5000, 0, 10), ('2', 20000, 0, 0, 0)"));
        m_db.exec(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp, Start, Tarifiranje, TarifniPaket) "
                                 "VALUES ('7', 0, 0, 1, 3), ('8', 0, 0, 1, 4)"));
        // Each package prices prefix 06 at 0.10 per 60 s, all day (0 to 1440) and at weekends;
        // OznakaGrupe is the package number.
        for (int package : {3, 4})
            m_db.prepare(QStringLiteral("INSERT INTO PozivGateway (Origin, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, "
                                        "Cena, VremeSekund, MinVreme, Start, OznakaGrupe) "
                                        "VALUES (?, '06', 'Mobilni', 0, 1440, 1, 1000, 60, 0, 0, ?)"))
                .bind(1, package == 3 ? QStringLiteral("Paket A") : QStringLiteral("Paket B"))
                .bind(2, package)
                .run();
        // Each call's ID is kept under its name, so tests can check prices call by call.
        for (const Booked &c : Calls) {
            m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Broj, Trajanje, Cena, Impuls, naplaceno, "
                                        "Govornica, Lokal) VALUES (?, ?, ?, ?, ?, '1', ?, ?, '101')"))
                .bind(1, QString::fromLatin1(c.datum))
                .bind(2, QString::fromLatin1(c.co))
                .bind(3, QString::fromLatin1(c.broj))
                .bind(4, QString::fromLatin1(c.trajanje))
                .bind(5, Money::fromUnits(c.cena))
                .bindBool(6, c.naplaceno)
                .bindBool(7, c.govornica)
                .run();
            m_ids[c.name] = m_db.lastInsertId();
        }
    }

    // The corrections made after booking: zone, line price and package.
    void changeTariffs()
    {
        m_db.exec(QStringLiteral("UPDATE Tarif SET SecPoImp = 20 WHERE IDTAR = 'Z1'"));
        m_db.exec(QStringLiteral("UPDATE Direktne SET CenaImp = 25000 WHERE Linija = '2'"));
        m_db.exec(QStringLiteral("UPDATE PozivGateway SET Cena = 1500 WHERE OznakaGrupe = 3"));
        // Without this the pricing would go on using the tariffs cached before the updates.
        TariffCache::invalidate();
    }

    // The lines as the pipeline loads them.
    BookedCallPricing pricing()
    {
        // The lines are loaded through CallBooking so the pricing sees them as the pipeline does.
        // EXPECT is used because gtest's ASSERT cannot stand in a function that returns a value.
        RecordLayoutState layout;
        CallBooking booking(m_db, layout);
        EXPECT_TRUE(booking.COInArray());
        PricingInputs in;
        loadDefaultIntervals(m_db, in);
        return BookedCallPricing(in, booking.BookedLines(), PulseMode::False);
    }

    static RepricingQuery march(bool packageMode = false, int package = 0)
    {
        return RepricingQuery{QDate(2024, 3, 1), QDate(2024, 3, 31), packageMode, package};
    }

    // -1 whole marks a missing row, which no booked price in these tests equals.
    Money price(const char *name)
    {
        db::Statement st = m_db.prepare(QStringLiteral("SELECT Cena FROM Log WHERE ID = ?"));
        st.bind(1, m_ids.at(name));
        return st.next() ? st.money(0) : Money::fromWhole(-1);
    }
    std::map<std::string, Money> allPrices()
    {
        std::map<std::string, Money> out;
        for (const auto &[name, id] : m_ids)
            out[name] = price(name.c_str());
        return out;
    }

    // Steps three calls at a time until step reports nothing left, so the returned preview is
    // complete.
    RepricingPreview preview(const RepricingQuery &q)
    {
        RepricingPreview p(m_db, pricing());
        p.start(q);
        while (p.step(3)) {
        }
        return p;
    }

    std::map<std::string, qint64> m_ids;
};

// Sorted, so the comparison does not depend on the order of the rows.
std::vector<qint64> idsOf(const std::vector<RepricedCall> &rows)
{
    std::vector<qint64> ids;
    for (const RepricedCall &r : rows)
        ids.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(RepricingTest, PreviewListsExactlyTheChangedCallsWithTotals)
{
    changeTariffs();
    struct Case
    {
        const char *what;
        RepricingQuery query;
        std::vector<const char *> changed;
        qint64 oldTotal;
        qint64 newTotal;
        qsizetype scanned;
    };
    // Fixed mode scans 5 calls: zone, unchanged, linePrice, rounding and short; paid, cabin,
    // outside and both package lines are left out. The old total counts rounding as 3.50: 25000 +
    // 15000 + 20000 + 35000 + 15000 = 110000. Package 3 goes from 0.10 to 0.15 a minute, so 2
    // minutes cost 0.30.
    const Case cases[] = {
        // zone 2.50 -> 3.50, unchanged 1.50, line 2.00 -> 2.50, rounding
        // 3.50 both, short 1.50 -> 0.50 (start fee only).
        {"fixed network", march(), {"zone", "linePrice", "short"}, 110000, 115000, 5},
        {"package 3", march(true, 3), {"package"}, 2000, 3000, 1},
        {"package 4, prices kept", march(true, 4), {}, 2000, 2000, 1},
        {"empty period", RepricingQuery{QDate(2023, 1, 1), QDate(2023, 1, 31)}, {}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RepricingPreview p = preview(c.query);
        std::vector<qint64> expected;
        for (const char *n : c.changed)
            expected.push_back(m_ids.at(n));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(idsOf(p.changes()), expected);
        EXPECT_EQ(p.changedCount(), int(expected.size()));
        EXPECT_EQ(p.oldTotal().units(), c.oldTotal);
        EXPECT_EQ(p.newTotal().units(), c.newTotal);
        EXPECT_EQ(p.callCount(), c.scanned);
        // Writing is offered only when the totals differ.
        EXPECT_EQ(p.worthWriting(), c.oldTotal != c.newTotal);
        // Changed calls lead the rows.
        const std::vector<RepricedCall> rows = p.rows();
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].changed, i < expected.size()) << i;
    }
}

TEST_F(RepricingTest, WriteChangesOnlyTheChangedUnpaidNonCabinCalls)
{
    changeTariffs();
    const std::map<std::string, Money> before = allPrices();
    const RepricingPreview p = preview(march());
    const int written = writeRepricing(m_db, pricing(), march(), p.changes());
    // zone, linePrice and short; rounding, paid, cabin and outside keep their prices.
    EXPECT_EQ(written, 3);

    std::map<std::string, Money> expected = before;
    expected["zone"] = Money::fromUnits(35000);
    expected["linePrice"] = Money::fromUnits(25000);
    expected["short"] = Money::fromUnits(5000);
    EXPECT_EQ(allPrices(), expected);

    db::Statement st = m_db.prepare(QStringLiteral("SELECT Impuls FROM Log WHERE ID = ?"));
    st.bind(1, m_ids.at("zone"));
    ASSERT_TRUE(st.next());
    // 60 s at Z1's new 20 s a pulse makes 3 pulses, and the pulse count is rewritten along with
    // the price.
    EXPECT_EQ(st.text(0), QStringLiteral("3"));

    // Nothing is left to change.
    EXPECT_TRUE(preview(march()).changes().empty());
}

TEST_F(RepricingTest, CallPaidAfterThePreviewIsNotWritten)
{
    changeTariffs();
    const RepricingPreview p = preview(march());
    m_db.prepare(QStringLiteral("UPDATE Log SET naplaceno = 1 WHERE ID = ?")).bind(1, m_ids.at("zone")).run();
    // Only linePrice and short are written; the paid state is read again at write time, not taken
    // from the preview.
    EXPECT_EQ(writeRepricing(m_db, pricing(), march(), p.changes()), 2);
    EXPECT_EQ(price("zone"), Money::fromUnits(25000));
    EXPECT_EQ(price("linePrice"), Money::fromUnits(25000));
}

TEST_F(RepricingTest, FailureHalfWayLeavesEveryPriceAsItWas)
{
    changeTariffs();
    const std::map<std::string, Money> before = allPrices();
    const RepricingPreview p = preview(march());
    ASSERT_EQ(p.changes().size(), 3u);
    // The second of the three writes fails in the engine.
    test::refuseWhen(m_db, QStringLiteral("fail_write"), QStringLiteral("UPDATE OF Cena"), QStringLiteral("Log"),
                     QStringLiteral("OLD.ID = %1").arg(p.changes().at(1).id), QStringLiteral("forced"));
    EXPECT_THROW(writeRepricing(m_db, pricing(), march(), p.changes()), db::DbError);
    // The first write, made before the failure, is undone as well.
    EXPECT_EQ(allPrices(), before);
}

TEST_F(RepricingTest, PackagesListedByName)
{
    EXPECT_EQ(packageNames(m_db), QStringList({QStringLiteral("Paket A"), QStringLiteral("Paket B")}));
    EXPECT_EQ(packageNumber(m_db, QStringLiteral("Paket B")), 4);
    // The name is compared as a value, so text with quotes in it matches no package.
    EXPECT_EQ(packageNumber(m_db, QStringLiteral("Paket A' OR '1'='1")), std::nullopt);
}

TEST(LineNeedTest, OverlappingCallsWorkedOutByHand)
{
    const QDate d(2024, 3, 4);
    const auto span = [d](int h1, int m1, int s1, int h2, int m2) {
        return CallSpan{QDateTime(d, QTime(h1, m1, s1)), QDateTime(d, QTime(h2, m2))};
    };
    // Line 1: 10:00-10:05, 10:16-10:20, 10:29:30-10:30; line 2: 10:02-10:05,
    // 10:19-10:21; line 3: 10:05-10:10, which starts as the first ends.
    const LineNeed need = lineNeed({span(10, 16, 0, 10, 20), span(10, 0, 0, 10, 5), span(10, 5, 0, 10, 10),
                                    span(10, 2, 0, 10, 5), span(10, 29, 30, 10, 30), span(10, 19, 0, 10, 21)});
    EXPECT_EQ(need.callsPerLine, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(need.percentPerLine.size(), 3u);
    EXPECT_FLOAT_EQ(need.percentPerLine[0], 50.0f);
    EXPECT_FLOAT_EQ(need.percentPerLine[2], 100.0f / 6.0f);
    EXPECT_EQ(need.unplaced, 0);

    // 101 calls all overlapping each take a line of their own, one more than MaxLines allows, so
    // one is left unplaced.
    std::vector<CallSpan> busy(101, span(9, 0, 0, 9, 30));
    const LineNeed full = lineNeed(busy);
    EXPECT_EQ(full.lines(), LineNeed::MaxLines);
    EXPECT_EQ(full.unplaced, 1);
    EXPECT_TRUE(lineNeed({}).callsPerLine.empty());
}

TEST_F(RepricingTest, AnalysisPricesByTheChosenTariffAndCountsLines)
{
    changeTariffs();
    // Pieces are split at commas; empty ones and line breaks are dropped, but a leading blank is
    // kept.
    EXPECT_EQ(analysisPrefixes(QStringLiteral("062,063,\r\n 011,")),
              QStringList({QStringLiteral("062"), QStringLiteral("063"), QStringLiteral(" 011")}));
    // A call on a line that is not booked: listed, priced by nothing.
    m_db.exec(QStringLiteral("INSERT INTO Log (Datum, CO, Broj, Trajanje, Cena, Impuls, Lokal, TarifaVrsta) VALUES "
                             "('2024-03-04 10:00:30', '9', '0641111', '00:01''00', 10000, '1', '101', '0')"));
    const BookedCallPricing how = pricing();
    // The fourth member, the package, is empty, so calls are priced by the fixed network.
    PackageAnalysisQuery q{QDate(2024, 3, 1), QDate(2024, 3, 31), analysisPrefixes(QStringLiteral("064")), {}};
    const PackageAnalysis fixed = analysePackages(m_db, how, q);
    // 064 calls: unchanged(1), linePrice(2), package(7), otherPackage(8), line 9.
    ASSERT_EQ(fixed.calls.size(), 5u);
    std::map<QString, std::optional<Money>> byLine;
    for (const AnalysedCall &c : fixed.calls)
        byLine[c.co] = c.priced;
    // Fixed network: G1 60 s -> 2 pulses for 2 minutes; package lines cost
    // 0 a pulse.
    EXPECT_EQ(byLine[QStringLiteral("1")], Money::fromUnits(15000));
    EXPECT_EQ(byLine[QStringLiteral("2")], Money::fromUnits(25000));
    EXPECT_EQ(byLine[QStringLiteral("7")], Money());
    EXPECT_EQ(byLine[QStringLiteral("9")], std::nullopt);
    EXPECT_EQ(fixed.bookedTotal.units(), 15000 + 20000 + 2000 + 2000 + 10000);
    EXPECT_EQ(fixed.pricedTotal.units(), 15000 + 25000);
    // The calls lie hours apart: one line carries them all.
    EXPECT_EQ(fixed.need.callsPerLine, (std::vector<int>{5}));

    q.package = 3;
    const PackageAnalysis pkg = analysePackages(m_db, how, q);
    for (const AnalysedCall &c : pkg.calls) {
        if (c.co != u"9") {
            EXPECT_EQ(c.priced, c.co == u"1" || c.co == u"2" ? Money::fromUnits(1500) : Money::fromUnits(3000))
                << c.co.toStdString();
        }
    }
    // A prefix with a leading blank matches nothing.
    q.prefixes = QStringList{QStringLiteral(" 064")};
    EXPECT_TRUE(analysePackages(m_db, how, q).calls.empty());
    q.prefixes.clear();
    // No prefixes select no calls, not all of them.
    EXPECT_TRUE(analysePackages(m_db, how, q).calls.empty());
}

} // namespace
} // namespace velmora::test
