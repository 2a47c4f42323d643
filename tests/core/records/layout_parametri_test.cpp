// Loading the record layout from the settings and the call database.
#include "layout_support.h"

#include "core/db/database.h"
#include "core/records/datereaders.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "enginesupport.h"

#include <QDate>

using namespace velmora;

namespace {

// Each test writes settings keys with set(), then calls Parametri on m_state, reading the Log and
// Tarif tables that SetUp creates in this connection.
class ParametriTest : public velmora::testing::LayoutFolderTest
{
protected:
    void SetUp() override
    {
        LayoutFolderTest::SetUp();
        // ASSERT_EQ stops the test when the database does not open with OpenError::None, so no
        // case runs against a closed connection.
        ASSERT_EQ(m_db.open(velmora::test::location(path(QStringLiteral("telefon.mdb"))), QStringLiteral("test"), true),
                  db::OpenError::None);
        // The two tables the loader reads; Log.Lokal narrower than the
        // default extension columns.
        m_db.exec(QStringLiteral("CREATE TABLE Log (ID INTEGER PRIMARY KEY, Lokal TEXT(3), Broj TEXT(30))"));
        // Parametri reads both rate columns into tariff(): SecPoImp and SecPoImpSlabSaobracaj.
        m_db.exec(QStringLiteral("CREATE TABLE Tarif (IDTAR TEXT(5), naztar TEXT(30), SecPoImp REAL, "
                                 "SecPoImpSlabSaobracaj REAL)"));
    }

    // Inserts the one Tarif row with IDTAR "G1". A null QVariant for slab is read back as 0.0, as
    // the first test shows. Tests that skip this call exercise the missing-tariff path.
    void addG1(const QVariant &sec, const QVariant &slab)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SecPoImpSlabSaobracaj) "
                                    "VALUES (?, ?, ?, ?)"))
            .bindAll({QStringLiteral("G1"), QStringLiteral("Gradski"), sec, slab})
            .run();
    }

    // The connection Parametri is given. m_state below receives the layout, flags, switches and
    // tariff, and emits the signals the tests count.
    db::Connection m_db;
    RecordLayoutState m_state;
};

// No Centrala keys are set, so every column comes from the loader's defaults, LayoutUnset is
// raised and parametersMissingChanged(true) is expected exactly once.
TEST_F(ParametriTest, EmptySettingsLoadTheLoaderDefaultsAndArmTheWizard)
{
    addG1(12.5, QVariant());
    // Only emissions that carry true are counted, so an extra false emission would leave the count
    // at 1.
    int shown = 0;
    auto c = QObject::connect(&m_state, &RecordLayoutState::parametersMissingChanged,
                              [&](bool missing) { shown += missing ? 1 : 0; });
    // Pending is raised first so the test can see a completed load clear it.
    m_state.flags().LayoutReloadPending = true;
    const ParametriResult r = Parametri(&m_db, m_state);
    // The lambda holds a reference to the local counter, so it is detached before the counter goes
    // out of scope.
    QObject::disconnect(c);

    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.tariffMissing);
    EXPECT_TRUE(m_state.flags().LayoutUnset);
    EXPECT_FALSE(m_state.flags().LayoutReloadPending);
    EXPECT_EQ(shown, 1);
    const RecordLayout &l = m_state.layout();
    EXPECT_EQ(l.Model, ExchangeModel::Panasonic);
    // Start and end columns of each field, checked in this order against expected. The index is
    // printed on a mismatch.
    const std::pair<int, int> spans[] = {{l.Datum1, l.Datum2},
                                         {l.Vreme1, l.Vreme2},
                                         {l.CO1, l.CO2},
                                         {l.Lokal1, l.Lokal2},
                                         {l.Transfer1, l.Transfer2},
                                         {l.Broj1, l.Broj2},
                                         {l.BrojDolazni1, l.BrojDolazni2},
                                         {l.Impuls1, l.Impuls2},
                                         {l.Trajanje1, l.Trajanje2},
                                         {l.Ring1, l.Ring2},
                                         {l.AccCode1, l.AccCode2}};
    // The default spans. Broj and BrojDolazni share columns 27 to 41 by default, and Ring gets 0
    // for both ends.
    const std::pair<int, int> expected[] = {{1, 8},   {11, 17}, {24, 25}, {19, 21}, {10, 10}, {27, 41},
                                            {27, 41}, {64, 64}, {65, 73}, {0, 0},   {1, 1}};
    for (size_t i = 0; i < std::size(spans); ++i)
        EXPECT_EQ(spans[i], expected[i]) << "field " << i;
    EXPECT_EQ(l.Pulses, PulseMode::False);
    EXPECT_EQ(l.DateFormat, QStringLiteral("MM/dd/yy"));
    EXPECT_EQ(l.DateSeparator, QStringLiteral("/"));
    EXPECT_EQ(l.OznakaPoziva1, QStringLiteral("1"));
    // 12.5 is the SecPoImp given to addG1. The null slab value reads as 0.
    EXPECT_FLOAT_EQ(m_state.tariff().SecPoImp, 12.5f);
    EXPECT_FLOAT_EQ(m_state.tariff().SecPoImpSlabSaobracaj, 0.0f);
}

// The key "datum1" is matched in lower case, BrojDolazni2 is taken from Broj2, and Lokal2 is cut
// to the width of Log.Lokal.
TEST_F(ParametriTest, StoredLayoutIsLoadedWithSwitchesAndLokalClampedToTheLogColumn)
{
    addG1(60, 120);
    set("Centrala", "datum1", QStringLiteral("2")); // key names compare without case
    set("Centrala", "Broj1", QStringLiteral("30"));
    set("Centrala", "Broj2", QStringLiteral("45"));
    set("Centrala", "BrojDolazni1", QStringLiteral("50"));
    set("Centrala", "Lokal1", QStringLiteral("19"));
    set("Centrala", "Lokal2", QStringLiteral("23"));
    set("Centrala", "16KHz", QStringLiteral("Mixed"));
    set("Centrala", "DateFormat", QStringLiteral("dd.MM.yyyy"));
    set("Centrala", "DateSeparator", QStringLiteral("."));
    set("Startup", "IncomingCalls", QStringLiteral("1"));
    set("Startup", "IncomingCallsWithoutID", QStringLiteral("1"));
    set("Startup", "InterniPoziviSviLokali", QStringLiteral("1")); // ignored: InterniPozivi off

    EXPECT_TRUE(Parametri(&m_db, m_state).completed);
    const RecordLayout &l = m_state.layout();
    EXPECT_FALSE(m_state.flags().LayoutUnset);
    EXPECT_EQ(l.Datum1, 2);
    EXPECT_EQ(l.Lokal1, 19);
    // Lokal2 was set to 23 but Log.Lokal is TEXT(3), so the end becomes 19 + 3 - 1 = 21.
    EXPECT_EQ(l.Lokal2, 21);
    EXPECT_EQ(l.BrojDolazni1, 50);
    EXPECT_EQ(l.BrojDolazni2, 45); // follows Broj2
    // Stored under the key "16KHz". The next test writes "16Khz", and both reach Pulses.
    EXPECT_EQ(l.Pulses, PulseMode::Mixed);
    EXPECT_EQ(l.DateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(m_state.switches().IncomingCalls);
    EXPECT_TRUE(m_state.switches().IncomingCallsWithoutID);
    EXPECT_FALSE(m_state.switches().InterniPozivi);
    EXPECT_FALSE(m_state.switches().InterniPoziviSviLokali);
    EXPECT_FLOAT_EQ(m_state.tariff().SecPoImpSlabSaobracaj, 120.0f);
}

// A key that is present but empty is treated like an absent one: the wizard is armed and Datum1
// falls back to 1.
TEST_F(ParametriTest, AnEmptyDatum1ArmsTheWizardLikeAMissingOne)
{
    addG1(60, 60);
    set("Centrala", "Datum1", QString());
    Parametri(&m_db, m_state);
    EXPECT_TRUE(m_state.flags().LayoutUnset);
    EXPECT_EQ(m_state.layout().Datum1, 1);
}

// Only the exact spellings "True" and "Mixed" select those modes. Every other casing gives
// PulseMode::False.
TEST_F(ParametriTest, PulseModeComparesExactly)
{
    addG1(60, 60);
    const std::pair<const char *, PulseMode> cases[] = {{"True", PulseMode::True},   {"true", PulseMode::False},
                                                        {"TRUE", PulseMode::False},  {"Mixed", PulseMode::Mixed},
                                                        {"mixed", PulseMode::False}, {"False", PulseMode::False}};
    for (const auto &[value, mode] : cases) {
        set("Centrala", "16Khz", QString::fromLatin1(value));
        // Each pass reloads the same m_state, so each value overwrites the previous one.
        Parametri(&m_db, m_state);
        EXPECT_EQ(m_state.layout().Pulses, mode) << value;
    }
}

// "philips" in lower case still selects the Philips model. A stored Datum1 of 5 is replaced by 0,
// and DateFormat becomes a '#' pattern: "dd.MM.yyyy" gives "##.##.####".
TEST_F(ParametriTest, PhilipsHasNoDateColumnAndGetsTodayAndAPattern)
{
    addG1(60, 60);
    set("Startup", "TelCentrala", QStringLiteral("philips"));
    set("Centrala", "Datum1", QStringLiteral("5"));
    set("Centrala", "DateFormat", QStringLiteral("dd.MM.yyyy"));
    set("Centrala", "DateSeparator", QStringLiteral("."));
    Parametri(&m_db, m_state);
    const RecordLayout &l = m_state.layout();
    EXPECT_EQ(l.Model, ExchangeModel::Philips);
    EXPECT_EQ(l.Datum1, 0);
    EXPECT_EQ(l.DatePattern, QStringLiteral("##.##.####"));
    // CurrentDateText is today's date written with the stored DateFormat.
    EXPECT_EQ(l.CurrentDateText, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// formatPictureDate writes each part in the picture's order. For 7 Mar 2026, "yy" gives "26" and
// "yyyy-dd-MM" gives "2026-07-03".
TEST_F(ParametriTest, CurrentDateTextFollowsTheTwoDigitYearPicture)
{
    EXPECT_EQ(formatPictureDate(QDate(2026, 3, 7), QStringLiteral("MM/dd/yy")), QStringLiteral("03/07/26"));
    EXPECT_EQ(formatPictureDate(QDate(2026, 3, 7), QStringLiteral("yyyy-dd-MM")), QStringLiteral("2026-07-03"));
    addG1(60, 60);
    set("Centrala", "Datum1", QStringLiteral("0"));
    // With Datum1 0 and the default MM/dd/yy picture, CurrentDateText is still filled with today's
    // date.
    Parametri(&m_db, m_state);
    EXPECT_EQ(m_state.layout().CurrentDateText, QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
}

// No G1 row: tariffMissing is set, stopProcessingTimer fires once and the message goes to the
// error log, yet the load completes and the later keys are still applied.
TEST_F(ParametriTest, MissingG1RowReportsStopsTheTimerAndLoadingGoesOn)
{
    set("Centrala", "Datum1", QStringLiteral("1"));
    set("Centrala", "Lokal2", QStringLiteral("25"));
    set("Startup", "InterniPozivi", QStringLiteral("1"));
    int stops = 0;
    auto c = QObject::connect(&m_state, &RecordLayoutState::stopProcessingTimer, [&] { ++stops; });
    m_state.flags().LayoutReloadPending = true;
    const ParametriResult r = Parametri(&m_db, m_state);
    QObject::disconnect(c);
    EXPECT_TRUE(r.tariffMissing);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(stops, 1);
    // Lokal2 was set to 25. With the default Lokal1 of 19 and TEXT(3), it is cut to 21.
    EXPECT_EQ(m_state.layout().Lokal2, 21);
    EXPECT_TRUE(m_state.switches().InterniPozivi);
    EXPECT_FALSE(m_state.flags().LayoutReloadPending);
    EXPECT_TRUE(QString::fromUtf8(errorLog())
                    .contains(QStringLiteral(
                        "Ne postoje podaci o cenama razgovora\r\nUnesite pozivni znak u meniju About -> Setup")));
}

// Lokal1 set to 300 makes the load fail. Values read earlier stay, later ones are never reached,
// and LayoutReloadPending stays raised for another attempt.
TEST_F(ParametriTest, ABadColumnValueIsLoggedAndEndsLoadingAtThatStep)
{
    addG1(60, 60);
    set("Centrala", "Datum1", QStringLiteral("1"));
    set("Centrala", "CO1", QStringLiteral("30"));
    set("Centrala", "Lokal1", QStringLiteral("300"));
    set("Startup", "IncomingCalls", QStringLiteral("1"));
    m_state.flags().LayoutReloadPending = true;
    const ParametriResult r = Parametri(&m_db, m_state);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(m_state.layout().CO1, 30);    // read before the fault
    // CO1 is read before Lokal1, and the Startup switches after the columns, so IncomingCalls
    // stays false.
    EXPECT_EQ(m_state.layout().Lokal1, 19); // keeps its previous value
    EXPECT_FALSE(m_state.switches().IncomingCalls);
    EXPECT_TRUE(m_state.flags().LayoutReloadPending);
    EXPECT_TRUE(errorLog().contains("Subroutine Parametri"));
}

// dateFormatList puts the same eight orders after any separator. pictureSeparator returns the
// separator found in a picture, and an empty string when there is none.
TEST_F(ParametriTest, DateSeparatorChangeRebuildsTheEightFormats)
{
    EXPECT_EQ(dateFormatList(QStringLiteral(".")),
              QStringList({"MM.dd.yy", "dd.MM.yy", "yy.MM.dd", "yy.dd.MM", "dd.MM.yyyy", "MM.dd.yyyy", "yyyy.MM.dd",
                           "yyyy.dd.MM"}));
    EXPECT_EQ(dateFormatList(QStringLiteral("/")).first(), QStringLiteral("MM/dd/yy"));
    EXPECT_EQ(pictureSeparator(QStringLiteral("yyyy-MM-dd")), QStringLiteral("-"));
    EXPECT_EQ(pictureSeparator(QStringLiteral("yyMMdd")), QString());
}

} // namespace
