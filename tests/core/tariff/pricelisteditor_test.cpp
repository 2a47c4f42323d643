// The rules behind the price-list editors: a zone's save checks in their
// order, the grid texts of a zone, the duplicate-prefix rule, the CSV
// import's reading (one error per bad line, new / changed / unchanged
// against the stored list) and its write, and the provider packages'
// numbering and take-over over a real encrypted database.
#include "core/db/database.h"
#include "core/foundation/runcontext.h"
#include "core/tariff/gatewaypackages.h"
#include "core/tariff/pricelisttable.h"
#include "core/tariff/tariffzones.h"
#include "tarifftestsupport.h"

namespace velmora::test {

namespace {

// name becomes the suffix of the generated test name; message follows the rule noted beside it.
struct ZoneCase
{
    const char *name;
    ZoneInput input;
    const char *message; // nullptr: accepted; "": refused silently
};

// One test instance runs for each entry of ZoneCases.
class ZoneRules : public ::testing::TestWithParam<ZoneCase>
{
};

// The cases show the check order. The impulse interval is checked first, so an all-empty input
// reports the interval rather than the name. The off-peak interval counts only when the periods
// flag is set. An interval of 0 is refused silently unless a readable fixed count comes with it. A
// comma is accepted as the decimal separator.
const ZoneCase ZoneCases[] = {
    {"interval not a number",
     {"Zona", "Z1", "abc", "", "", "", false, false},
     "U polju sek. po impulsu treba upisati trajanje impulsa u sekundama"},
    {"off-peak not a number with periods",
     {"Zona", "Z1", "30", "x", "", "", true, false},
     "U polju sek. po impulsu(Slab saobraćaj) treba upisati trajanje impulsa u sekundama"},
    {"off-peak ignored without periods", {"Zona", "Z1", "30", "x", "", "", false, false}, nullptr},
    {"interval checked before the name",
     {"", "", "", "", "", "", false, false},
     "U polju sek. po impulsu treba upisati trajanje impulsa u sekundama"},
    {"empty name", {"  ", "Z1", "30", "", "", "", false, false}, "Unesite Naziv Tarifne zone"},
    {"empty code", {"Zona", " ", "30", "", "", "", false, false}, "Unesite Oznaku Tarifne zone"},
    {"fixed count not a number", {"Zona", "Z1", "0", "", "", "tri", false, true}, ""},
    {"interval zero without fixed count", {"Zona", "Z1", "0", "", "", "", false, false}, ""},
    {"fixed count", {"Zona", "Z1", "0", "", "", "3", false, true}, nullptr},
    {"decimal comma", {"Zona", "Z1", "12,5", "25,5", "", "", true, false}, nullptr},
};

// An accepted case must yield no refusal. A refused one must carry its exact message, empty for
// silent refusals, and ask to keep the user's input.
TEST_P(ZoneRules, RefuseInOrder)
{
    const ZoneCase &c = GetParam();
    const std::optional<Refusal> refusal = checkZone(c.input);
    if (!c.message) {
        // gtest evaluates the streamed text only when the expectation fails, that is, only when
        // refusal holds a value, so the dereference is only reached when it is valid.
        EXPECT_FALSE(refusal) << refusal->message.toStdString();
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
    EXPECT_TRUE(refusal->keepInput);
}

// gtest test names allow only letters, digits and underscores, so every other character becomes
// '_', for example "decimal comma" becomes "decimal_comma". The cast to unsigned char keeps
// std::isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(PriceListEditor, ZoneRules, ::testing::ValuesIn(ZoneCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(PriceListEditor, ZoneStoredAndShownAsTheGridShowsIt)
{
    const TariffZone fixed = zoneFromInput({" Mobilna ", " M1 ", "0", "", "x", "3", true, true});
    EXPECT_EQ(fixed.idTar, QStringLiteral("M1"));
    EXPECT_EQ(fixed.naztar, QStringLiteral("Mobilna"));
    EXPECT_EQ(fixed.secPoImp, -3.0);
    EXPECT_EQ(fixed.minVreme, 0);
    ASSERT_TRUE(fixed.secPoImpSlab);
    EXPECT_EQ(zoneGridRow(fixed), QStringList({"", "Mobilna", "DA", "(3)", "0", "0", "M1"}));
    // A fixed count of 3 prices a minute at 3 impulses.
    EXPECT_EQ(guidePriceText(zoneMinutePrice(1.5, 0.0, true, 3.0)), QStringLiteral("4.500"));

    // The interval is rounded to four decimals, so 12.34567 becomes 12.3457. For the guide price,
    // a 30-second impulse gives 60/30 = 2 impulses a minute, and at a price of 2 that is 4.000.
    const TariffZone plain = zoneFromInput({"Lokal", "L", "12.34567", "", "7", "", false, false});
    EXPECT_EQ(plain.secPoImp, 12.3457);
    EXPECT_FALSE(plain.secPoImpSlab);
    EXPECT_EQ(zoneGridRow(plain), QStringList({"", "Lokal", "NE", "12.3457", "", "7", "L"}));
    EXPECT_EQ(guidePriceText(zoneMinutePrice(2, 30.0, false, std::nullopt)), QStringLiteral("4.000"));
}

// duplicatePrefix returns the 1-based position of a row holding the prefix, skipping the row whose
// idRec is passed, and 0 when there is none. "021" sits at positions 2 and 3. Passing idRec 3
// skips position 2 and finds 3, and "011" with its own idRec 7 skipped finds nothing.
TEST(PriceListEditor, DuplicatePrefixNamesItsRunningNumber)
{
    std::vector<PriceListEntry> rows(3);
    rows[0].idRec = 7;
    rows[0].pozivni = QStringLiteral("011");
    rows[1].idRec = 3;
    rows[1].pozivni = QStringLiteral("021");
    rows[2].idRec = 9;
    rows[2].pozivni = QStringLiteral("021");
    EXPECT_EQ(duplicatePrefix(rows, QStringLiteral("021"), 0), 2);
    EXPECT_EQ(duplicatePrefix(rows, QStringLiteral("021"), 3), 3); // editing row 2 finds the other one
    EXPECT_EQ(duplicatePrefix(rows, QStringLiteral("011"), 7), 0);
    const auto refusal = checkPriceListRow({"Novi Sad", "021", "0", "Z1", false, {"Z1"}}, rows, 0);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("Pozivni Znak 021 Postoji pod rednim brojem 2"));
    // Blanks around a typed prefix do not hide a duplicate: it is stored trimmed.
    EXPECT_EQ(checkPriceListRow({"Novi Sad", " 011 ", "0", "Z1", false, {"Z1"}}, rows, 0)->message,
              QStringLiteral("Pozivni Znak 011 Postoji pod rednim brojem 1"));
    EXPECT_EQ(checkPriceListRow({"", "031", "0", "Z1", false, {"Z1"}}, rows, 0)->message,
              QStringLiteral("Unesite Naziv mesta koje Pozivate"));
    EXPECT_EQ(checkPriceListRow({"Užice", "031", "0", "", false, {"Z1"}}, rows, 0)->message,
              QStringLiteral("Unesite Tarifnu zonu za mesto koje Pozivate"));
    // A line typed by hand follows the rule of a line read from a file.
    const struct
    {
        PriceListInput input;
        const char *message;
    } refused[] = {
        {{"Užice", "12ab", "0", "Z1", false, {"Z1"}}, "pozivni broj sme da sadrži samo cifre: 12ab"},
        {{"Užice", "031", "x", "Z1", false, {"Z1"}}, "start nije broj: x"},
        {{"Užice", "031", "-3", "Z1", false, {"Z1"}}, "start ne može biti negativan: -3"},
        {{"Užice", "031", "abc12,5x", "Z1", false, {"Z1"}}, "start nije broj: abc12,5x"},
        {{"Užice", "", "0", "Z1", false, {"Z1"}}, "pozivni broj nije upisan"},
        {{"Užice", "0311234", "0", "Z1", false, {"Z1"}, 6}, "pozivni broj je duži od 6 znakova"},
        {{"Užice", "031", "0", "Z9", false, {"Z1"}}, "tarifna zona ne postoji: Z9"},
        {{"Užice", "031", "0", "Z1", true, {"Z1"}, 0, 5}, "naziv je duži od 5 znakova"}, // "@Užice" is 6
    };
    // Each refusal must carry the same text the file import reports for that kind of fault.
    for (const auto &c : refused) {
        const auto refusal = checkPriceListRow(c.input, rows, 0);
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
    }
    // A blank start is accepted, and the prefix is trimmed before the duplicate check.
    EXPECT_FALSE(checkPriceListRow({"Užice", " 031 ", "", "Z1", false, {"Z1"}}, rows, 0));
    // With the marker flag set, "@Užice" has 6 characters and just fits a name width of 6.
    EXPECT_FALSE(checkPriceListRow({"Užice", "031", "12,5", "Z1", true, {"Z1"}, 0, 6}, rows, 0));
    Money start;
    // The blanks around " 1,25 " are ignored and the comma read as decimal. Money counts
    // ten-thousandths here, so 1.25 is 12500 units.
    EXPECT_EQ(priceListLineProblem("031", "Užice", "Z1", " 1,25 ", {"Z1"}, 6, 30, &start), std::nullopt);
    EXPECT_EQ(start, Money::fromUnits(12500));
    // The '@' marker is added before trimming, so the leading blank of " Niš " stays after it.
    EXPECT_EQ(storedName(QStringLiteral(" Niš "), true), QStringLiteral("@ Niš"));
    EXPECT_EQ(storedName(QStringLiteral(" Niš "), false), QStringLiteral("Niš"));
}

// SetUp stores three zones, F3 with a fixed count of 3 as -3, and four price-list rows. Among
// them, '021' carries the '@' marker and a start of 5000 units (0.5), and '0999' points to zone
// XX, which is not in Tarif.
class PriceListDatabase : public TariffTest
{
protected:
    void SetUp() override
    {
        TariffTest::SetUp();
        openDatabase(m_conn);
        m_conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30), "
                                   "('Z2', 'Zona 2', 15), ('F3', 'Fiksna', -3)"));
        m_conn.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES "
                                   "('011', 'Beograd', 'Z1', 0), ('021', '@Novi Sad', 'Z1', 5000), "
                                   "('0700', 'Info', 'F3', 0), ('0999', 'Bez zone', 'XX', 0)"));
    }

    // The import is compared against every stored row, checked against the three zone codes, and
    // bounded by the table's own prefix and name widths.
    PriceListImport read(const char *text)
    {
        PriceListTable table(m_conn);
        return PriceListImport::read(QString::fromUtf8(text), table.allRows(), {"Z1", "Z2", "F3"}, table.prefixWidth(),
                                     table.nameWidth());
    }

    // Rows come back sorted by prefix as "prefix|name|zone|start", with the start in four
    // decimals.
    QStringList stored()
    {
        QStringList out;
        db::Statement st = m_conn.prepare(
            QStringLiteral("SELECT Pozivni, Naziv, OznakaTarife, StartPrice FROM Tarifiranje ORDER BY Pozivni"));
        while (st.next())
            out << st.text(0) + u'|' + st.text(1) + u'|' + st.text(2) + u'|' + st.money(3).toPlainString();
        return out;
    }

    db::Connection m_conn;
};

TEST_F(PriceListDatabase, ImportReportsEveryBadLineAndComparesTheRest)
{
    const PriceListImport import = read("Pozivni;Naziv;Zona;Start\n"
                                        "011;Beograd;Z1;0\n"
                                        "021;@Novi Sad;Z2;0.5\n"
                                        "\n"
                                        "031;Užice;Z2;1,25\n"
                                        "03x;Loš;Z1;0\n"
                                        "032;Čačak;ZZ;0\n"
                                        "033;Bez starta;Z1;abc\n"
                                        "034;;Z1;0\n"
                                        "035;Samo tri polja\n"
                                        "031;Užice opet;Z1;0\n"
                                        "\"036\";\"Šabac; centar\";Z1;\n"
                                        "0123456789012345678901;Dug;Z1;0\n"
                                        "0999;Sa zonom;Z2;0\n"
                                        "037;Negativan;Z1;-3\n"
                                        "12ab;Slova;Z1;0\n");
    using Change = PriceListImport::Change;
    QStringList rows;
    for (const auto &r : import.rows)
        rows << QString::number(r.line) + u'|' + r.prefix + u'|' + r.name + u'|' + r.zone + u'|' +
                    r.start.toPlainString() + u'|' + changeText(r.change);
    EXPECT_EQ(rows, QStringList({"2|011|Beograd|Z1|0.0000|bez izmene", "3|021|@Novi Sad|Z2|0.5000|izmenjen",
                                 "5|031|Užice|Z2|1.2500|novi", "12|036|Šabac; centar|Z1|0.0000|novi",
                                 // A row whose zone is gone is replaced, not doubled.
                                 "14|0999|Sa zonom|Z2|0.0000|izmenjen"}));
    QStringList errors;
    for (const auto &e : import.errors)
        errors << QString::number(e.line) + u' ' + e.text;
    EXPECT_EQ(errors,
              QStringList({"6 pozivni broj sme da sadrži samo cifre: 03x", "7 tarifna zona ne postoji: ZZ",
                           "8 start nije broj: abc", "9 Unesite Naziv mesta koje Pozivate",
                           "10 pogrešan broj polja (treba: pozivni, naziv, zona, start)",
                           "11 pozivni broj 031 je već u redu 5", "13 pozivni broj je duži od 20 znakova",
                           "15 start ne može biti negativan: -3", "16 pozivni broj sme da sadrži samo cifre: 12ab"}));
    // The counts follow from the rows above: 031 and 036 are new, 021 and 0999 are changed, and
    // 011 is unchanged.
    EXPECT_EQ(import.count(Change::New), 2);
    EXPECT_EQ(import.count(Change::Changed), 2);
    EXPECT_EQ(import.count(Change::Unchanged), 1);

    {
        // apply writes only the new and changed rows, hence 4. The 0700 row, which is absent from
        // the file, stays stored afterwards.
        db::Transaction t(m_conn);
        PriceListTable table(m_conn);
        EXPECT_EQ(import.apply(table), 4);
        t.commit();
    }
    EXPECT_EQ(stored(), QStringList({"011|Beograd|Z1|0.0000", "021|@Novi Sad|Z2|0.5000", "031|Užice|Z2|1.2500",
                                     "036|Šabac; centar|Z1|0.0000", "0700|Info|F3|0.0000", "0999|Sa zonom|Z2|0.0000"}));
}

// The master list Poziv holds the domestic prefix 021 for origins 011 and 018, and the
// international 00385 for 011.
TEST_F(PriceListDatabase, DeletingAPriceListRowKeepsTheMasterListInStep)
{
    m_conn.exec(QStringLiteral("INSERT INTO Poziv (idpoz, nazpoz, idtar, Origin) VALUES "
                               "('021', 'NS', 'Z1', '011'), ('021', 'NS', 'Z1', '018'), ('00385', 'HR', 'Z2', '011')"));
    PriceListTable table(m_conn);
    const auto rows = table.rows();
    // Returns 0 for a prefix with no price-list row, such as 00385, which the second remove
    // passes.
    const auto id = [&](const char *prefix) {
        for (const auto &r : rows)
            if (r.pozivni == QLatin1String(prefix))
                return r.idRec;
        return qint64(0);
    };
    const auto master = [&] {
        QStringList out;
        db::Statement st = m_conn.prepare(QStringLiteral("SELECT Origin, idpoz FROM Poziv ORDER BY Origin, idpoz"));
        while (st.next())
            out << st.text(0) + u'/' + st.text(1);
        return out;
    };
    // Per origin: only the exchange's own origin loses the prefix.
    table.remove(id("021"), QStringLiteral("021"), {true, QStringLiteral("011"), QStringLiteral("00")});
    EXPECT_EQ(master(), QStringList({"011/00385", "018/021"}));
    // An international prefix goes from every origin.
    m_conn.exec(QStringLiteral("INSERT INTO Poziv (idpoz, nazpoz, idtar, Origin) VALUES ('00385', 'HR', 'Z2', '018')"));
    table.remove(0, QStringLiteral("00385"), {true, QStringLiteral("011"), QStringLiteral("00")});
    EXPECT_EQ(master(), QStringList({"018/021"}));
}

// numberFor returns the group number an origin already has, and otherwise one past the highest. An
// empty table gives 1, a stored "Mobi" keeps 1, and "Drugi" gets 2.
TEST_F(PriceListDatabase, PackagesAreNumberedAndTakeOverPrefixes)
{
    GatewayPackages packages(m_conn);
    EXPECT_EQ(packages.numberFor(QStringLiteral("Mobi")), 1); // empty table
    GatewayRow row = *gatewayRowFromInput({"064", "Mobilni", "00:00", "24:00", "12.5", "60", "0", "0.00", false});
    row.origin = QStringLiteral("Mobi");
    row.oznakaGrupe = packages.numberFor(row.origin);
    packages.store(row);
    EXPECT_EQ(packages.numberFor(QStringLiteral("Mobi")), 1);
    EXPECT_EQ(packages.numberFor(QStringLiteral("Drugi")), 2);
    // An amount as the grid shows it is read back whole.
    EXPECT_EQ(gatewayRowFromInput({"064", "", "00:00", "24:00", "1,234.50", "60", "0", "0", false})->cena,
              Money::fromUnits(12345000));
    EXPECT_EQ(gatewayRowFromInput({"064", "", "00:00", "24:00", "12,5", "60", "0", "0", false})->cena,
              Money::fromUnits(125000));

    // 1 character removed, 9 added: 021 becomes 921; fixed counts have no price.
    const std::vector<TakeOverRow> rows =
        packages.takeOverRows(QString(), 1, QStringLiteral(" 9 "), Money::fromWhole(2));
    QStringList shown;
    for (const TakeOverRow &r : rows)
        shown << r.name + u'|' + r.prefix + u'|' + r.price + u'|' + r.start.toString();
    EXPECT_EQ(shown, QStringList({"Beograd|911|4.00|0.00", "Novi Sad|921|4.00|0.50", "Info|9700||0.00"}));
    EXPECT_EQ(packages.takeOverRows(QStringLiteral("07"), 0, QString(), Money::fromWhole(2)).size(), 1u);
    EXPECT_TRUE(packages.takeOverRows(QStringLiteral("0_"), 0, QString(), Money::fromWhole(2)).empty());

    // A prefix the package has is skipped, or replaced with overwrite.
    const std::vector<TakeOverRow> mobile = {{QStringLiteral("Mob"), QStringLiteral("064"), QStringLiteral("3.00"), {}},
                                             {QStringLiteral("Info"), QStringLiteral("0700"), QString(), {}}};
    // The package already holds 064. Without overwrite only 0700 is added; with overwrite both are
    // written, and 064's earlier row is replaced.
    EXPECT_EQ(packages.takeOver(QStringLiteral("Mobi"), mobile, false), 1);
    EXPECT_EQ(packages.takeOver(QStringLiteral("Mobi"), mobile, true), 2);
    QStringList stored;
    for (const GatewayRow &r : packages.rows(QStringLiteral("Mobi")))
        stored << r.idPoz + u'|' + r.nazPoz + u'|' + r.cena.toString() + u'|' + QString::number(r.vremeSekund) + u'|' +
                      minutesText(r.vremeOd) + u'-' + minutesText(r.vremeDo) +
                      (r.vikend ? QStringLiteral("|vikend") : QString()) + u'|' + QString::number(r.oznakaGrupe);
    // The empty price of 0700 is stored as 0.00. Both rows get 60 seconds, the whole day, weekends
    // and the origin's group 1.
    EXPECT_EQ(stored, QStringList({"064|Mob|3.00|60|00:00-24:00|vikend|1", "0700|Info|0.00|60|00:00-24:00|vikend|1"}));
}

// 1440 is accepted as "24:00" to mark the end of the day. minutesFromText rejects anything later,
// minutes of 60, a missing colon, empty text, letters and negative hours.
TEST(PriceListEditor, TimesOfDay)
{
    EXPECT_EQ(minutesText(0), QStringLiteral("00:00"));
    EXPECT_EQ(minutesText(1440), QStringLiteral("24:00"));
    EXPECT_EQ(minutesText(615), QStringLiteral("10:15"));
    EXPECT_EQ(minutesFromText(QStringLiteral("10:15")), 615);
    EXPECT_EQ(minutesFromText(QStringLiteral("24:00")), 1440);
    for (const char *bad : {"24:01", "10:60", "1015", "", "aa:bb", "-1:00"})
        EXPECT_FALSE(minutesFromText(QString::fromLatin1(bad))) << bad;
}

} // namespace

} // namespace velmora::test
