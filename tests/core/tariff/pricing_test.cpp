/*
 * Exercises the pricing functions Auto_Tarif, CenaRazgovora, HeavyTraffic and Gateway_Tarif
 * against a small in-memory TariffIndex that the fixture rebuilds before every test. Most tests
 * walk a table of cases and put the case's number, duration or label into the failure message.
 * Others pin down one rule each: the notice texts, how the start price is added, and how ignored
 * or passed seconds make a call free. Each test changes only its own fixture copy of m_in and
 * m_index, so nothing carries over to the next test.
 */
#include "core/tariff/pricing.h"
#include "tarifftestsupport.h"

namespace velmora::test {

namespace {

// A small price list over an in-memory index; working days are off-peak
// from 22:00 to 07:00, default intervals 60 s peak and 120 s off-peak.
class PricingTest : public TariffTest
{
protected:
    void SetUp() override
    {
        TariffTest::SetUp();
        // Default intervals used when a number's zone has none: 60 s at peak, 120 s off-peak.
        m_in.secPoImp = 60;
        m_in.secPoImpSlabSaobracaj = 120;
        // True means the given time is the call's start. The HeavyTraffic cases show that with
        // false it is read as the call's end, and the start is found by subtracting the duration.
        m_in.vremePocetak = true;
        // Workday period 0 in minutes of the day: 1320 is 22:00 and 420 is 07:00, so the off-peak
        // window crosses midnight.
        m_in.periodi.periods[0][0] = {1320, 420};
        m_in.periodi.ImaPerioda = true;
        // As the cases read them, the row fields are: prefix, name, peak interval (negative for a
        // fixed impulse count, 0 for none), minimum seconds, off-peak interval and start price.
        // Row "7" exists only to show that a one-digit number stays free even when a prefix
        // matches it.
        std::vector<PriceListRow> rows = {
            priceRow(QStringLiteral("01"), QStringLiteral("Kratki"), 10),
            priceRow(QStringLiteral("011"), QStringLiteral("Beograd"), 20, 30),
            priceRow(QStringLiteral("0700"), QStringLiteral("Fiksno"), -3),
            priceRow(QStringLiteral("0800"), QStringLiteral("Bez intervala"), 0),
            priceRow(QStringLiteral("013"), QStringLiteral("@Pančevo"), 30),
            priceRow(QStringLiteral("021"), QStringLiteral("@Novi Sad"), 60, 0, 120.0f),
            priceRow(QStringLiteral("0900"), QStringLiteral("Posebni"), 60, 0, std::nullopt, Money::fromDouble(1.5)),
            priceRow(QStringLiteral("0049"), QStringLiteral("@Nemačka"), 6, 0, 12.0f),
            priceRow(QStringLiteral("7"), QStringLiteral("Jednocifreni"), 10, 0, std::nullopt, Money::fromWhole(5)),
        };
        // As the cases read them, the fields are: package, prefix, window start and end in
        // minutes, weekend flag, price, seconds per price, minimum seconds and start price.
        // Package 1 has a night "06" row and an all-day "064" row, package 2 has a daytime "06"
        // row plus a weekend row, and package 3 charges only its start.
        std::vector<PackageRow> packages = {
            packageRow(1, QStringLiteral("06"), 1320, 360, false, 5, 60, 0, 0),
            packageRow(1, QStringLiteral("064"), 0, 1440, false, 10, 60, 30, 2),
            packageRow(2, QStringLiteral("06"), 420, 1320, false, 10, 60, 0, 0),
            packageRow(2, QStringLiteral("06"), 0, 0, true, 1, 60, 0, 0),
            packageRow(3, QStringLiteral("0"), 0, 1440, false, 0, 0, 0, 2),
        };
        m_index = TariffIndex(std::move(rows), std::move(packages));
    }

    // Wraps Auto_Tarif and drops its general notice. The no-price notice and start price are
    // handed back only through the pointers that are given. The default of 12:00 on a Monday lies
    // outside the night period, so the call counts as peak.
    float autoTarif(const QString &number, const QString &duration, const QString &time = QStringLiteral("12:00"),
                    QString *noPrice = nullptr, Money *start = nullptr, const QDate &date = monday())
    {
        QString notice, noPriceNotice;
        Money startPrice;
        const float imp = Auto_Tarif(m_index, m_in, number, duration, time, date, notice, noPriceNotice, startPrice);
        if (noPrice)
            *noPrice = noPriceNotice;
        if (start)
            *start = startPrice;
        return imp;
    }

    PricingInputs m_in;
    TariffIndex m_index;
};

} // namespace

TEST_F(PricingTest, ImpulsesByPrefixZoneAndTime)
{
    struct Case
    {
        const char *number;
        const char *duration;
        const char *time;
        float impulses;
        bool noPrice;
    };
    // Worked examples for the rows without comments. "92" runs 90 s at the default 60 s, which
    // gives 2 impulses. "123" at 23:00 uses the 120 s default, giving 1. "0912345" matches no row,
    // because "0900" is not a prefix of it, so it gets the notice and 90/60 gives 2. "0099123" is
    // international, so it stays at peak even at 23:00. A zero duration gives 0 impulses.
    const Case cases[] = {
        {"011-234 567", "00:00'40", "12:00", 2, false},  // 011 (20 s) wins over 01 (10 s)
        {"0123456", "00:00'40", "12:00", 4, false},      // only 01 matches
        {"011234", "00:00'05", "12:00", 2, false},       // MinVreme 30 / 20 s
        {"011234", "00:00'41", "12:00", 3, false},
        {"011234", "00:00'40", "12:00", 2, false},
        {"0700123", "00:00'01", "12:00", 3, false},      // fixed count -3
        {"0700123", "02:00'00", "12:00", 3, false},
        {"0800123", "00:01'01", "12:00", 2, false},      // zone without interval: default 60 s
        {"0800123", "00:01'01", "23:00", 1, false},      // ... off-peak default 120 s
        {"0131234", "00:01'01", "23:00", 3, false},      // "@" zone without off-peak interval keeps 30 s
        {"0211234", "00:02'01", "12:00", 3, false},      // "@" zone, peak 60 s
        {"0211234", "00:02'01", "23:00", 2, false},      // "@" zone, off-peak 120 s
        {"00491234", "00:00'13", "23:00", 3, false},     // international: always peak, 6 s
        {"1", "00:05'00", "12:00", 0, false},            // one digit costs nothing
        {"92", "00:01'30", "12:00", 2, false},           // short number at the default rate, no notice
        {"123", "00:01'30", "23:00", 1, false},
        {"0912345", "00:01'30", "12:00", 2, true},       // 09... unknown: notice and default rate
        {"0099123", "00:01'30", "23:00", 2, true},       // unknown international: notice, peak
        {"091", "00:01'30", "12:00", 2, false},          // under 4 digits: no notice
        {"5551234", "00:00'00", "12:00", 0, false},
    };
    for (const Case &c : cases) {
        QString noPrice;
        EXPECT_EQ(autoTarif(QString::fromUtf8(c.number), QString::fromUtf8(c.duration), QString::fromUtf8(c.time),
                            &noPrice),
                  c.impulses)
            << c.number << " " << c.duration << " " << c.time;
        // The case checks only whether a no-price notice was produced, not its text.
        EXPECT_EQ(!noPrice.isEmpty(), c.noPrice) << c.number;
    }
}

TEST_F(PricingTest, NoPriceNoticeNamesTheDigits)
{
    QString noPrice;
    // The spaces and dash in the dialled number are dropped, so the notice quotes only the digits
    // "0912345".
    autoTarif(QStringLiteral("09 12-345"), QStringLiteral("00:01'00"), QStringLiteral("12:00"), &noPrice);
    EXPECT_EQ(noPrice, QStringLiteral("!!! Potrazite Update podataka o cenama\r\nZa pozvani broj '0912345' nemam "
                                      "podatke o ceni"));
}

TEST_F(PricingTest, OneDigitNumberCostsNothingEvenWithAPrefixRow)
{
    Money start;
    // Row "7" carries a start price of 5, yet the call costs no impulses and no start price.
    // CenaRazgovora then gives a zero price as well.
    EXPECT_EQ(autoTarif(QStringLiteral("7"), QStringLiteral("00:01'00"), QStringLiteral("12:00"), nullptr, &start), 0);
    EXPECT_TRUE(start.isZero());
    const CallPrice p = CenaRazgovora(m_index, m_in, LineParams{}, QStringLiteral("7"), QStringLiteral("00:01'00"),
                                      QStringLiteral("12:00"), monday(), false);
    EXPECT_TRUE(p.price.isZero());
}

TEST_F(PricingTest, BadDurationGivesOneImpulseAndTheNotice)
{
    QString notice, noPrice;
    Money start;
    // An unparseable duration still gives 1 impulse. The notice opens with the message and ends
    // with the duration exactly as it was given.
    EXPECT_EQ(Auto_Tarif(m_index, m_in, QStringLiteral("0211234"), QStringLiteral("0:1x'00"), QStringLiteral("12:00"),
                         monday(), notice, noPrice, start),
              1);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Podatak vremenu trajanja razgovora nije ispravan\r\n")));
    EXPECT_TRUE(notice.endsWith(QStringLiteral("\r\n\r\nTrajanje razgovora = 0:1x'00")));
}

TEST_F(PricingTest, DefaultPeakIntervalZeroIsReportedAndFree)
{
    // "5551234" matches no row, so the default peak interval applies. When that interval is zero,
    // the call costs 0 impulses and an error log entry is written.
    m_in.secPoImp = 0;
    EXPECT_EQ(autoTarif(QStringLiteral("5551234"), QStringLiteral("00:01'00")), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Functon Auto_Tarif")));
}

TEST_F(PricingTest, CenaRazgovoraMultipliesAndAddsTheStartPrice)
{
    LineParams line;
    line.impulsePrice = Money::fromDouble(2.35);
    // Row "0900" uses 60 s per impulse, so 150 s gives 3 impulses. The price is 3 × 2.35 plus the
    // 1.5 start price, which is 8.55.
    const CallPrice p = CenaRazgovora(m_index, m_in, line, QStringLiteral("0900111"), QStringLiteral("00:02'30"),
                                      QStringLiteral("12:00"), monday(), false);
    EXPECT_EQ(p.impulses, 3);
    EXPECT_EQ(p.price, Money::fromDouble(3 * 2.35 + 1.5));
    EXPECT_TRUE(p.notice.isEmpty());
    EXPECT_TRUE(p.noPriceNotice.isEmpty());
}

TEST_F(PricingTest, SecondsIgnoreAndPassedSeconds)
{
    LineParams line;
    // Calls up to 5 s are free. This is checked both on the price and on a zero impulse count.
    line.secondsIgnore = 5;
    struct Case
    {
        const char *duration;
        std::optional<int> seconds;
        bool free;
    };
    // An unparseable duration is free here, whereas Auto_Tarif alone gives 1 impulse. When the
    // seconds are passed in, they replace the duration for this check: 4 is free though the
    // duration says 30, and 6 is charged though it says 1.
    const Case cases[] = {
        {"00:00'05", std::nullopt, true}, {"00:00'06", std::nullopt, false}, {"00:00'3x", std::nullopt, true},
        {"00:00'30", 4, true},            {"00:00'01", 6, false},
    };
    for (const Case &c : cases) {
        const CallPrice p = CenaRazgovora(m_index, m_in, line, QStringLiteral("0211234"), QString::fromLatin1(c.duration),
                                          QStringLiteral("12:00"), monday(), false, c.seconds);
        EXPECT_EQ(p.price.isZero(), c.free) << c.duration;
        EXPECT_EQ(p.impulses == 0, c.free) << c.duration;
    }
}

TEST_F(PricingTest, HeavyTrafficRules)
{
    struct Case
    {
        const char *label;
        bool vremePocetak;
        const char *intl;
        TrafficPeriod workday;
        TrafficPeriod saturday;
        const char *time;
        const char *duration;
        QDate date;
        const char *number;
        bool peak;
    };
    // "before midnight": the end at 00:10 is minute 10, and 20 minutes earlier wraps to 1430,
    // which lies inside 1320–420. "saturday periods" starts at minute 720, outside 600–700, so it
    // is peak. "sunday has none" is peak because no Sunday period is set. "no digits -> 9": by its
    // label, a number with no digits is read as "9", which is the exit prefix here.
    const Case cases[] = {
        // End 07:10 after 1:20 h: the call started at minute 350.
        {"start 350", false, "00", {350, 350}, {0, 0}, "07:10", "01:20'59", monday(), "0211234", false},
        {"start not 351", false, "00", {351, 400}, {0, 0}, "07:10", "01:20'00", monday(), "0211234", true},
        {"start time as given", true, "00", {350, 350}, {0, 0}, "07:10", "01:20'00", monday(), "0211234", true},
        {"before midnight", false, "00", {1320, 420}, {0, 0}, "00:10", "00:20'00", monday(), "0211234", false},
        {"international", true, "00", {0, 1440}, {0, 0}, "12:00", "00:01'00", monday(), "+0049 1", true},
        {"empty exit prefix", true, "", {0, 1440}, {0, 0}, "12:00", "00:01'00", monday(), "0211234", true},
        {"saturday periods", true, "00", {0, 1440}, {600, 700}, "12:00", "00:01'00", saturday(), "0211234", true},
        {"saturday covered", true, "00", {0, 0}, {600, 800}, "12:00", "00:01'00", saturday(), "0211234", false},
        {"sunday has none", true, "00", {0, 1440}, {0, 1440}, "12:00", "00:01'00", sunday(), "0211234", true},
        {"no digits -> 9", true, "9", {0, 1440}, {0, 0}, "12:00", "00:01'00", monday(), "#", true},
    };
    for (const Case &c : cases) {
        // Each case starts from the fixture's inputs and overrides only the start-or-end flag, the
        // exit prefix and the first workday and Saturday periods.
        PricingInputs in = m_in;
        in.vremePocetak = c.vremePocetak;
        in.intlPrefix = QString::fromLatin1(c.intl);
        in.periodi.periods[0][0] = c.workday;
        in.periodi.periods[1][0] = c.saturday;
        EXPECT_EQ(HeavyTraffic(m_index, in, QString::fromLatin1(c.time), QString::fromLatin1(c.duration), c.date,
                               QString::fromLatin1(c.number)),
                  c.peak)
            << c.label;
    }
}

TEST_F(PricingTest, NonWorkingDayIsOffPeakAndWithoutPeriodsEverythingIsPeak)
{
    // Two days after monday() is a Wednesday, which would be a workday without the non-working-day
    // entry.
    const QDate holiday = monday().addDays(2);
    m_index.setNonWorkingDays({holiday});
    // Noon lies outside the night period, yet a non-working day is off-peak for a domestic number.
    // The international number stays peak.
    EXPECT_FALSE(HeavyTraffic(m_index, m_in, QStringLiteral("12:00"), QStringLiteral("00:01'00"), holiday,
                              QStringLiteral("0211234")));
    EXPECT_TRUE(HeavyTraffic(m_index, m_in, QStringLiteral("12:00"), QStringLiteral("00:01'00"), holiday,
                             QStringLiteral("00491234")));
    // With default-constructed periods, even 23:00, which lies inside the fixture's night window,
    // counts as peak.
    m_in.periodi = PeriodiSlabogSaobracaja();
    EXPECT_TRUE(HeavyTraffic(m_index, m_in, QStringLiteral("23:00"), QStringLiteral("00:01'00"), monday(),
                             QStringLiteral("0211234")));
}

TEST_F(PricingTest, PackageWindowsAndPrices)
{
    struct Case
    {
        int package;
        const char *number;
        const char *time;
        const char *duration;
        QDate date;
        double price;
        bool notice;
    };
    // Package 1 worked examples: for "064" at 20 s, the 30 s minimum costs 10 × 30/60 = 5, plus
    // the start of 2 gives 7. At 90 s the cost is 15 + 2 = 17. "0651234" has no "065" row and
    // falls to the "06" rows. A miss, including an unknown package, gives a price of 1 and the
    // notice. Package 2 on a Monday at 23:00 is outside 420–1320, so it misses.
    const Case cases[] = {
        {1, "0651234", "23:30", "00:01'00", monday(), 5, false},  // window 22:00-06:00
        {1, "0651234", "05:59", "00:01'00", monday(), 5, false},
        {1, "0651234", "06:01", "00:01'00", monday(), 1, true},   // no row matches
        {1, "0641234", "06:01", "00:00'20", monday(), 7, false},  // 10/60 s, MinVreme 30, Start 2
        {1, " 064 1234 ", "12:00", "00:01'30", monday(), 17, false},
        {1, "0641234", "12:00", "00:01x", monday(), 12, false},   // read leniently: one minute
        {2, "0651234", "23:00", "00:01'00", saturday(), 1, false},  // weekend row all day
        {2, "0651234", "23:00", "00:01'00", monday(), 1, true},
        {2, "0651234", "12:00", "00:01'00", monday(), 10, false},
        {3, "0651234", "12:00", "01:00'00", monday(), 2, false},  // VremeSekund 0: start only
        {9, "0651234", "12:00", "00:01'00", monday(), 1, true},   // no such package
    };
    for (const Case &c : cases) {
        QString notice;
        const Money price = Gateway_Tarif(m_index, m_in, QString::fromLatin1(c.number), QStringLiteral("CO7"),
                                          QString::fromLatin1(c.time), QString::fromLatin1(c.duration), c.date,
                                          c.package, notice);
        EXPECT_EQ(price, Money::fromDouble(c.price)) << c.package << " " << c.number << " " << c.time;
        EXPECT_EQ(!notice.isEmpty(), c.notice) << c.number;
        if (c.notice) {
            // The notice quotes the number trimmed and the line code given to Gateway_Tarif.
            EXPECT_EQ(notice, QStringLiteral("Pozvani broj:") + QString::fromLatin1(c.number).trimmed()
                                  + QStringLiteral(" Linija:CO7 Proverite tarifiranje"));
        }
    }
}

TEST_F(PricingTest, PackageLineGoesThroughGatewayWithoutImpulses)
{
    LineParams line;
    line.lineCode = QStringLiteral("CO7");
    // Mode "1" with package 1 routes the call through package pricing. This is the same "064" 20 s
    // case as above, so the price is 7 and no impulses are counted.
    line.mode = QStringLiteral("1");
    line.package = 1;
    const CallPrice p = CenaRazgovora(m_index, m_in, line, QStringLiteral("0641234"), QStringLiteral("00:00'20"),
                                      QStringLiteral("12:00"), monday(), false);
    EXPECT_EQ(p.price, Money::fromWhole(7));
    EXPECT_EQ(p.impulses, 0);
    EXPECT_TRUE(p.noPriceNotice.isEmpty());
}

} // namespace velmora::test
