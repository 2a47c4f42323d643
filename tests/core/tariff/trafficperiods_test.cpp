/*
 * Checks the off-peak period rules. The table test pins how one from-to window covers a minute of
 * the day, including windows that wrap past midnight. The settings tests check that
 * readTrafficPeriods finds the Startup keys whatever their case. They also check that
 * PricingInputs::fromSite rereads the keys every time it is built.
 */
#include "core/tariff/pricing.h"
#include "core/tariff/trafficperiods.h"
#include "tarifftestsupport.h"

namespace velmora::test {

TEST(TrafficPeriodTest, CoverageRule)
{
    struct Case
    {
        qint16 from, to;
        int minute;
        bool covered;
    };
    // Bounds count at both ends. When from is greater than to, the window wraps midnight: 1320-420
    // (22:00 to 07:00) covers 1439 and 0 but not 421 or 1319. A negative minute such as -30, half
    // an hour before midnight of the day before, also falls inside. 0-0 covers minute 0 alone.
    const Case cases[] = {
        {600, 700, 600, true},   {600, 700, 700, true},   {600, 700, 701, false}, {600, 700, 599, false},
        {1320, 420, 1320, true}, {1320, 420, 1439, true}, {1320, 420, 0, true},   {1320, 420, 420, true},
        {1320, 420, 421, false}, {1320, 420, 1319, false}, {1320, 420, -30, true}, // started the day before
        {0, 0, 0, true},         {0, 0, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ((TrafficPeriod{c.from, c.to}.covers(c.minute)), c.covered) << c.from << "-" << c.to << " @" << c.minute;
}

class UcitajSaobracajTest : public TariffTest
{
};

TEST_F(UcitajSaobracajTest, NoKeysMeansNoPeriods)
{
    // A zero od1 with no other key gives no periods, and the pricing inputs built from the site
    // agree.
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("od1"), QStringLiteral("0"));
    const PeriodiSlabogSaobracaja p = readTrafficPeriods(site().settings());
    EXPECT_FALSE(p.ImaPerioda);
    EXPECT_FALSE(PricingInputs::fromSite(site(), u':', u'\'').periodi.ImaPerioda);
}

TEST_F(UcitajSaobracajTest, ReadsTheTwelveKeysWhateverTheirCase)
{
    settings().SetIniValue(QStringLiteral("StartUp"), QStringLiteral("OD1"), QStringLiteral("1320"));
    settings().SetIniValue(QStringLiteral("startup"), QStringLiteral("do1"), QStringLiteral("420"));
    settings().SetIniValue(QStringLiteral("startup"), QStringLiteral("SubotaOd2"), QStringLiteral("600"));
    // 900x still reads as 900, as the check below shows, so characters after the number are
    // dropped.
    settings().SetIniValue(QStringLiteral("startup"), QStringLiteral("Subotado2"), QStringLiteral("900x"));
    // NedeljaOd1 is unset and reads as 0, and 1440 is taken as an end, so Sunday's window 0-1440
    // covers the whole day.
    settings().SetIniValue(QStringLiteral("startup"), QStringLiteral("NedeljaDo1"), QStringLiteral("1440"));
    const PeriodiSlabogSaobracaja p = readTrafficPeriods(site().settings());
    EXPECT_TRUE(p.ImaPerioda);
    // The periods are indexed first by day kind (working day, Saturday, Sunday as 0 to 2) and then
    // by the key's period number minus one, so SubotaOd2 lands in [1][1].
    EXPECT_EQ(p.periods[0][0].from, 1320);
    EXPECT_EQ(p.periods[0][0].to, 420);
    EXPECT_EQ(p.periods[1][1].from, 600);
    EXPECT_EQ(p.periods[1][1].to, 900);
    EXPECT_EQ(p.periods[2][0].from, 0);
    EXPECT_EQ(p.periods[2][0].to, 1440);
    EXPECT_TRUE(p.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 30));
    // Saturday's only window is 600-900, so minute 30 is outside it; the working-day window
    // 1320-420 does not carry over to Saturday.
    EXPECT_FALSE(p.offPeak(PeriodiSlabogSaobracaja::Saturday, 30));
    EXPECT_TRUE(p.offPeak(PeriodiSlabogSaobracaja::Sunday, 720));
}

// The pricing inputs take the periods from the settings each time they are
// built, so a change of the settings reaches the next pass, in both ways,
// with nothing to load first.
TEST_F(UcitajSaobracajTest, PricingInputsTakeThePeriodsAsTheSettingsAreNow)
{
    const auto inputs = [this] { return PricingInputs::fromSite(site(), u':', u'\''); };
    // Both keys at 0 is the no-periods state the test starts and ends in.
    for (const char *key : {"od1", "do1"})
        settings().SetIniValue(QStringLiteral("Startup"), QLatin1String(key), QStringLiteral("0"));
    EXPECT_FALSE(inputs().periodi.ImaPerioda);

    // The 1320-420 window wraps midnight, so 23:00 is off-peak and noon is not; moving it to
    // 720-780 below swaps both answers.
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("od1"), QStringLiteral("1320"));
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("do1"), QStringLiteral("420"));
    const PricingInputs night = inputs();
    EXPECT_TRUE(night.periodi.ImaPerioda);
    EXPECT_TRUE(night.periodi.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 23 * 60));
    EXPECT_FALSE(night.periodi.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 12 * 60));

    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("od1"), QStringLiteral("720"));
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("do1"), QStringLiteral("780"));
    const PricingInputs noon = inputs();
    EXPECT_TRUE(noon.periodi.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 12 * 60 + 30));
    EXPECT_FALSE(noon.periodi.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 23 * 60));

    for (const char *key : {"od1", "do1"})
        settings().SetIniValue(QStringLiteral("Startup"), QLatin1String(key), QStringLiteral("0"));
    EXPECT_FALSE(inputs().periodi.ImaPerioda);
}

} // namespace velmora::test
