#include "dbtestsupport.h"

#include "desk/trafficperiodfields.h"
#include "foundation/settingkeys.h"
#include "tariff/pricing.h"
#include "tariff/trafficperiods.h"

namespace velmora::test {

namespace {

class TrafficPeriodFieldsTest : public DatabaseFolderTest
{
protected:
    QString key(const char *name)
    {
        return settings().GetIniValue(QStringLiteral("Startup"), QString::fromLatin1(name), QStringLiteral("<none>"));
    }
};

} // namespace

TEST_F(TrafficPeriodFieldsTest, AFreshSettingsFileShowsTheWindowsDefaultsAndStoresThem)
{
    const TrafficPeriodTexts shown = readTrafficPeriodTexts();
    const TrafficPeriodTexts expected = {"21:00", "07:00", "15:00", "17:00", "00:00", "07:00",
                                         "15:00", "24:00", "00:00", "24:00", "00:00", "00:00"};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(UcitajSaobracaj().ImaPerioda);

    storeTrafficPeriodTexts(shown);
    EXPECT_EQ(key("od1"), u"1260");
    EXPECT_EQ(key("do1"), u"420");
    EXPECT_EQ(key("od2"), u"900");
    EXPECT_EQ(key("do2"), u"1020");
    EXPECT_EQ(key("Subotado2"), u"1440");
    EXPECT_EQ(key("Nedeljado2"), u"0");
    EXPECT_TRUE(periodiSlabogSaobracaja().ImaPerioda);
    EXPECT_EQ(readTrafficPeriodTexts(), expected);
}

TEST_F(TrafficPeriodFieldsTest, StoredValuesAreShownAndKeysCompareWithoutCase)
{
    set("startup", "OD1", "1325");
    set("Startup", "SubotaOd2", "5");
    const TrafficPeriodTexts shown = readTrafficPeriodTexts();
    EXPECT_EQ(shown[0], u"22:05");
    EXPECT_EQ(shown[6], u"00:05");
}

TEST_F(TrafficPeriodFieldsTest, APairThatIsNoClockTimeIsCleared)
{
    set("Startup", "Subotaod2", "900");
    set("Startup", "Subotado2", "1020");
    set("Startup", "od2", "900");
    set("Startup", "do2", "1020");
    TrafficPeriodTexts texts = readTrafficPeriodTexts();
    texts[7] = QStringLiteral("24:61"); // SubotaDo2
    texts[2] = QStringLiteral("15:00");
    texts[3] = QStringLiteral("abc"); // MaskDo2
    storeTrafficPeriodTexts(texts);
    EXPECT_EQ(key("Subotaod2"), u"<none>");
    EXPECT_EQ(key("Subotado2"), u"<none>");
    EXPECT_EQ(key("od2"), u"<none>");
    EXPECT_EQ(key("do2"), u"<none>");
    EXPECT_EQ(key("od1"), u"1260");
    EXPECT_EQ(key("Subotaod1"), u"0");
}

// The periods reach the pricing of the next call, not only at the next start.
TEST_F(TrafficPeriodFieldsTest, TheNextCallIsPricedWithTheStoredPeriods)
{
    db::Statement(m_db.prepare(QStringLiteral(
                      "INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj) "
                      "VALUES ('M', 'Mobilni', 60, 1, 0, 120)")))
        .run();
    db::Statement(m_db.prepare(QStringLiteral(
                      "INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('064', '@Mobilni', 'M')")))
        .run();
    set("Startup", "VremePocetak", "1");
    UcitajSaobracaj();
    const QDate wednesday(2025, 3, 5);
    const auto impulses = [&](const QString &time) {
        const PricingInputs in = PricingInputs::fromStartup(u':', u'\'');
        return CenaRazgovora(m_db, in, LineParams(), QStringLiteral("0641234567"), QStringLiteral("00:05'00"), time,
                             wednesday, false)
            .impulses;
    };
    EXPECT_EQ(impulses(QStringLiteral("22:30")), 5); // no periods: peak

    TrafficPeriodTexts texts = readTrafficPeriodTexts(); // working days 21:00-07:00, 15:00-17:00
    storeTrafficPeriodTexts(texts);
    EXPECT_EQ(impulses(QStringLiteral("22:30")), 3);
    EXPECT_EQ(impulses(QStringLiteral("16:00")), 3);
    EXPECT_EQ(impulses(QStringLiteral("12:00")), 5);

    texts[0] = QStringLiteral("23:00");
    storeTrafficPeriodTexts(texts);
    EXPECT_EQ(impulses(QStringLiteral("22:30")), 5);
}

} // namespace velmora::test
