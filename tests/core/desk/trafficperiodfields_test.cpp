#include "dbtestsupport.h"

#include "core/desk/trafficperiodfields.h"
#include "core/foundation/settingkeys.h"
#include "core/tariff/calendar.h"
#include "core/tariff/pricing.h"
#include "core/tariff/trafficperiods.h"

namespace velmora::test {

namespace {

class TrafficPeriodFieldsTest : public DatabaseFolderTest
{
protected:
    QString key(const char *name)
    {
        return settings().GetIniValue(QStringLiteral("Startup"), QString::fromLatin1(name), QStringLiteral("<none>"));
    }

    // A destination with periods: 5 impulses of 60 s at peak, 3 of 120 s
    // off-peak for a five-minute call.
    void mobileDestination()
    {
        db::Statement(m_db.prepare(QStringLiteral(
                          "INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj) "
                          "VALUES ('M', 'Mobilni', 60, 1, 0, 120)")))
            .run();
        db::Statement(m_db.prepare(QStringLiteral(
                          "INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('064', '@Mobilni', 'M')")))
            .run();
        set("Startup", "VremePocetak", "1");
    }

    bool offPeak(const QDate &day, int minute)
    {
        const PricingInputs in = PricingInputs::fromSite(site(), u':', u'\'');
        const float impulses = CenaRazgovora(m_db, in, LineParams(), QStringLiteral("0641234567"),
                                             QStringLiteral("00:05'00"), clockText(minute), day, false)
                                   .impulses;
        return impulses == 3;
    }

    // What the shown periods say about a minute of a day kind.
    static bool shownOffPeak(const TrafficPeriodTexts &shown, int kind, int minute)
    {
        for (int n = 0; n < 2; ++n) {
            const TrafficPeriod t{qint16(clockMinutes(shown[std::size_t(kind * 4 + n * 2)])),
                                  qint16(clockMinutes(shown[std::size_t(kind * 4 + n * 2 + 1)]))};
            if (t.covers(minute))
                return true;
        }
        return false;
    }
};

} // namespace

// A fresh settings file has no periods: the window shows the declared
// default of every key (00:00), the pricing has none, and saving what is
// shown leaves the file and the pricing as they were.
TEST_F(TrafficPeriodFieldsTest, AFreshSettingsFileShowsNoPeriodsAndSavingItChangesNothing)
{
    const TrafficPeriodTexts shown = readTrafficPeriodTexts();
    TrafficPeriodTexts zero;
    zero.fill(QStringLiteral("00:00"));
    EXPECT_EQ(shown, zero);
    EXPECT_FALSE(readTrafficPeriods(site().settings()).ImaPerioda);

    EXPECT_EQ(storeTrafficPeriodTexts(shown), std::nullopt);
    for (const TrafficPeriodField &f : trafficPeriodFields())
        EXPECT_EQ(key(f.key), u"<none>") << f.key;
    EXPECT_FALSE(PricingInputs::fromSite(site(), u':', u'\'').periodi.ImaPerioda);
}

TEST_F(TrafficPeriodFieldsTest, StoredValuesAreShownAndKeysCompareWithoutCase)
{
    set("startup", "OD1", "1325");
    set("Startup", "SubotaOd2", "5");
    const TrafficPeriodTexts shown = readTrafficPeriodTexts();
    EXPECT_EQ(shown[0], u"22:05");
    EXPECT_EQ(shown[6], u"00:05");
    EXPECT_EQ(shown[2], u"00:00"); // od2 missing: what pricing reads, not a window default
}

// An impossible time anywhere refuses the whole save: the field is named
// and no key is written or removed.
TEST_F(TrafficPeriodFieldsTest, AnImpossibleTimeRefusesTheSaveAndWritesNothing)
{
    set("Startup", "od1", "1260");
    set("Startup", "do1", "420");
    const QString before = settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("od1"), QString());
    const struct
    {
        int field;
        const char *text;
    } cases[] = {{0, "25:61"}, {1, "24:01"}, {7, "24:61"}, {3, "12:60"}, {3, "abc"}, {5, "7"}, {9, ":"}, {2, ""}};
    for (const auto &c : cases) {
        TrafficPeriodTexts texts = readTrafficPeriodTexts();
        texts[2] = QStringLiteral("15:00"); // a real change beside the bad field
        texts[std::size_t(c.field)] = QString::fromLatin1(c.text);
        EXPECT_EQ(storeTrafficPeriodTexts(texts), c.field) << c.text;
        EXPECT_EQ(key("od1"), before) << c.text;
        EXPECT_EQ(key("do1"), u"420") << c.text;
        EXPECT_EQ(key("od2"), u"<none>") << c.text;
    }
    TrafficPeriodTexts texts = readTrafficPeriodTexts();
    texts[7] = QStringLiteral("24:00");
    texts[3] = QStringLiteral("7:05");
    EXPECT_EQ(storeTrafficPeriodTexts(texts), std::nullopt);
    EXPECT_EQ(key("Subotado2"), u"1440");
    EXPECT_EQ(key("do2"), u"425");
}

// A start with periods in the settings (some keys missing, one pair over
// midnight) prices every minute of every day kind as the window then shows
// it, before anything is saved.
TEST_F(TrafficPeriodFieldsTest, PricingAtStartFollowsWhatTheWindowShows)
{
    mobileDestination();
    set("Startup", "od1", "1260");
    set("Startup", "do1", "420");
    set("Startup", "od2", "900"); // do2 missing
    set("Startup", "Subotaod2", "900");
    set("Startup", "Subotado2", "1440");
    set("Startup", "Nedeljado1", "1440");

    const TrafficPeriodTexts shown = readTrafficPeriodTexts();
    EXPECT_EQ(shown[0], u"21:00");
    EXPECT_EQ(shown[1], u"07:00");
    EXPECT_EQ(shown[3], u"00:00");
    const QDate wednesday(2025, 3, 5), saturday(2025, 3, 8), sunday(2025, 3, 9);
    const QDate days[] = {wednesday, saturday, sunday};
    for (int kind = 0; kind < 3; ++kind) {
        for (int minute : {0, 1, 349, 420, 421, 899, 900, 910, 1020, 1259, 1260, 1439}) {
            EXPECT_EQ(offPeak(days[kind], minute), shownOffPeak(shown, kind, minute))
                << "kind " << kind << " minute " << minute;
        }
    }
    EXPECT_TRUE(offPeak(wednesday, 349)); // 05:49
    EXPECT_TRUE(offPeak(wednesday, 910)); // 15:10: shown 15:00-00:00, over midnight
    EXPECT_FALSE(offPeak(wednesday, 720));
}

// The periods reach the pricing of the next call, not only at the next start.
TEST_F(TrafficPeriodFieldsTest, TheNextCallIsPricedWithTheStoredPeriods)
{
    mobileDestination();
    const QDate wednesday(2025, 3, 5);
    EXPECT_FALSE(offPeak(wednesday, 22 * 60 + 30)); // no periods: peak

    TrafficPeriodTexts texts = readTrafficPeriodTexts();
    texts[0] = QStringLiteral("21:00");
    texts[1] = QStringLiteral("07:00");
    texts[2] = QStringLiteral("15:00");
    texts[3] = QStringLiteral("17:00");
    ASSERT_EQ(storeTrafficPeriodTexts(texts), std::nullopt);
    EXPECT_TRUE(offPeak(wednesday, 22 * 60 + 30));
    EXPECT_TRUE(offPeak(wednesday, 16 * 60));
    EXPECT_FALSE(offPeak(wednesday, 12 * 60));

    texts[0] = QStringLiteral("23:00");
    ASSERT_EQ(storeTrafficPeriodTexts(texts), std::nullopt);
    EXPECT_FALSE(offPeak(wednesday, 22 * 60 + 30));
}

} // namespace velmora::test
