/*
 * Tests OutsideLines, which reads and edits the Direktne line table, against a database opened on
 * m_conn for each test. The tests cover dropping incomplete rows, registering lines found in the
 * call tables, saving editor input by its parsing rules, applying amounts to all lines, and
 * removing a line with its calls. Helpers insert rows through prepared statements, and results are
 * read back through a new OutsideLines(m_conn). After a change, save and remove set the
 * Run/DirektneUNiz flag (keys::run::LinesInOrder) to "0". When nothing is stored, the flag keeps
 * the "1" the test wrote.
 */
#include "core/foundation/settingkeys.h"
#include "core/tariff/outsidelines.h"
#include "tarifftestsupport.h"

namespace velmora::test {

namespace {

// Each test keeps one connection, and every helper and every OutsideLines object made in that test
// shares it.
class OutsideLinesTest : public TariffTest
{
protected:
    // The base setup runs before the database is opened on m_conn, so both are in place before any
    // test body runs.
    void SetUp() override
    {
        TariffTest::SetUp();
        openDatabase(m_conn);
    }

    // Values bind positionally to the '?' placeholders in order; the default empty list suits
    // statements that have none.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        db::Statement st = m_conn.prepare(sql);
        st.bindAll(values);
        st.run();
    }
    // The line code fills both Linija and Broj. Prices are stored as Money, and Seconds_Ignore is
    // fixed at 7, which lets the tests tell a line added here from one registered from calls,
    // which gets 0.
    void addLine(const QString &line, double price, double start = 0)
    {
        exec(
            QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, Seconds_Ignore) "
                           "VALUES (?, ?, ?, ?, 0, 7)"),
            {line, line, QVariant::fromValue(Money::fromDouble(price)), QVariant::fromValue(Money::fromDouble(start))});
    }
    // Only CO varies. Date, extension and number are fixed, and CO may be blank or a null QVariant
    // to test how registration skips them. The table name is spliced in with arg, so only the
    // tests' own names go there.
    void addCall(const QString &table, const QVariant &co)
    {
        exec(QStringLiteral("INSERT INTO %1 (Datum, Lokal, CO, Broj) VALUES ('2025-03-04 10:00:00', '21', ?, '011')")
                 .arg(table),
             {co});
    }
    // Adds a package row for the given origin and group number, covering the whole day from minute
    // 0 to 1440.
    void addPackage(const QString &origin, int group)
    {
        exec(QStringLiteral("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, VremeOd, VremeDo) "
                            "VALUES (?, ?, '06', 0, 1440)"),
             {origin, group});
    }
    // Returns the first column of the first row, or -1 when the query yields no row.
    qint64 count(const QString &sql)
    {
        db::Statement st = m_conn.prepare(sql);
        return st.next() ? st.integer(0) : -1;
    }
    // Searches a freshly loaded list. A missing code records a non-fatal failure and returns a
    // default line, so the test goes on to report its other checks.
    OutsideLine line(const QString &code)
    {
        for (const OutsideLine &l : OutsideLines(m_conn).lines())
            if (l.linija == code)
                return l;
        ADD_FAILURE() << "no line " << code.toStdString();
        return {};
    }

    db::Connection m_conn;
};

} // namespace

// The Startup price of 2.5 is the default for newly registered lines. Two rows lack Linija or
// CenaImp and are dropped. Of the call lines, "01" already exists, the blank and the null are
// skipped, and only " 02 " is registered, trimmed to "02". A second registration finds nothing
// new.
TEST_F(OutsideLinesTest, OpeningDropsIncompleteRowsAndRegistersTheLinesOfTheCalls)
{
    set("Startup", "CenaImpulsa", "2.5");
    addLine(QStringLiteral("01"), 1.2);
    exec(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp) VALUES ('03', NULL)"));
    exec(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp) VALUES (NULL, 1)"));
    for (const QVariant &co :
         {QVariant(QStringLiteral("01")), QVariant(QStringLiteral(" 02 ")), QVariant(QStringLiteral("  ")), QVariant()})
        addCall(QStringLiteral("Log"), co);
    set("Centrala", "202", "0");

    OutsideLines lines(m_conn);
    EXPECT_EQ(lines.dropIncomplete(), 2);
    EXPECT_EQ(lines.registerLinesFromCalls(), 1);
    EXPECT_EQ(lines.registerLinesFromCalls(), 0);

    const QList<OutsideLine> all = lines.lines();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].linija, u"01");
    EXPECT_EQ(all[0].cenaImp, Money::fromDouble(1.2));
    EXPECT_TRUE(all[0].booked);
    // The registered line takes its code as Broj, the 2.5 default price, an empty start and 0
    // ignored seconds.
    EXPECT_EQ(all[1].linija, u"02");
    EXPECT_EQ(all[1].broj, u"02");
    EXPECT_EQ(all[1].cenaImp, Money::fromDouble(2.5));
    EXPECT_EQ(all[1].start, Money());
    EXPECT_EQ(all[1].secondsIgnore, 0);
    EXPECT_FALSE(all[1].booked);
}

TEST_F(OutsideLinesTest, SaveReadsTheFieldsByTheEditorsRules)
{
    addPackage(QStringLiteral("Paket A"), 1);
    addPackage(QStringLiteral("Paket B"), 2);
    // Package names are listed from the origins in PozivGateway, in the order shown.
    EXPECT_EQ(OutsideLines(m_conn).packageNames(), (QStringList{QStringLiteral("Paket A"), QStringLiteral("Paket B")}));

    // decimalSeparator is written to the run context before the save; shownPrice and shownStart
    // are the texts save returns for the editor to show.
    struct Case
    {
        const char *name;
        const char *decimalSeparator;
        OutsideLineInput input;
        const char *broj;
        double price;
        double start;
        int secondsIgnore;
        int tarifiranje;
        std::optional<int> package;
        const char *packageName;
        const char *shownPrice;
        const char *shownStart;
    };
    const auto input = [](const char *broj, const char *price, const char *start, const char *seconds, int mode,
                          bool shown, const char *package) {
        OutsideLineInput in;
        in.linija = QStringLiteral("01");
        in.broj = QString::fromUtf8(broj);
        in.price = QString::fromUtf8(price);
        in.start = QString::fromUtf8(start);
        in.secondsIgnore = QString::fromUtf8(seconds);
        in.tarifiranje = mode;
        in.packageShown = shown;
        in.packageName = QString::fromUtf8(package);
        return in;
    };
    // A blank number falls back to the line code "01", an empty price becomes 1 and an empty start
    // 0, and the seconds end at 7, the value addLine stored. With mode 1 and a shown package, the
    // typed start 3 is stored and shown as 0. "Paket B" resolves to group 2, while the unknown
    // "Nema" leaves the package at 0 with an empty name.
    const Case cases[] = {
        {"fixed, point", ".", input("011 222", "1.25", "0.5", "3", 0, false, ""), "011 222", 1.25, 0.5, 3, 0, 0, "",
         "1.25", "0.5"},
        {"decimal comma", ",", input("x", "1,5", "0,25", "4", 0, false, ""), "x", 1.5, 0.25, 4, 0, 0, "", "1,5",
         "0,25"},
        {"blank number, empty amounts", ".", input("  ", "", "", "", 0, false, ""), "01", 1, 0, 7, 0, 0, "", "1", "0"},
        {"package line", ".", input("mob", "2", "3", "5", 1, true, "Paket B"), "mob", 2, 0, 5, 1, 2, "Paket B", "2",
         "0"},
        {"unknown package keeps the old", ".", input("mob", "2", "3", "5", 1, true, "Nema"), "mob", 2, 0, 5, 1, 0, "",
         "2", "0"},
    };
    // Resetting Direktne and the flag in each iteration makes every save start from the same
    // state, whatever the previous case stored.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Direktne"));
        addLine(QStringLiteral("01"), 9, 9);
        set("Run", "DirektneUNiz", "1");
        run().DecimalSeparator = QString::fromLatin1(c.decimalSeparator);

        const OutsideLineSaved saved = OutsideLines(m_conn).save(c.input);
        EXPECT_TRUE(saved.found);
        EXPECT_EQ(saved.price, QString::fromUtf8(c.shownPrice));
        EXPECT_EQ(saved.start, QString::fromUtf8(c.shownStart));
        const OutsideLine l = line(QStringLiteral("01"));
        EXPECT_EQ(l.broj, QString::fromUtf8(c.broj));
        EXPECT_EQ(l.cenaImp, Money::fromDouble(c.price));
        EXPECT_EQ(l.start, Money::fromDouble(c.start));
        EXPECT_EQ(l.secondsIgnore, c.secondsIgnore);
        EXPECT_EQ(l.tarifiranje, c.tarifiranje);
        EXPECT_EQ(l.tarifniPaket, c.package);
        EXPECT_EQ(l.packageName, QString::fromUtf8(c.packageName));
        // The pipeline reloads its line tables before the next call.
        EXPECT_EQ(keys::run::LinesInOrder.text(), u"0");
    }
}

// Values with letters are refused, never stored as a default.
TEST_F(OutsideLinesTest, UnreadableValuesStoreNothing)
{
    // Each case puts letters in exactly one of price, start or seconds, or in the price alone with
    // the rest empty. All of them ask to apply to all lines, so the check also shows that no
    // Startup default is written.
    addLine(QStringLiteral("01"), 9, 9);
    set("Run", "DirektneUNiz", "1");
    const struct
    {
        const char *price, *start, *seconds;
    } cases[] = {{"abc", "0", "3"}, {"1.5", "z", "3"}, {"1.5", "0", "5s"}, {"12ab", "", ""}};
    for (const auto &c : cases) {
        OutsideLineInput in;
        in.linija = QStringLiteral("01");
        in.broj = QStringLiteral("011 222");
        in.price = QString::fromLatin1(c.price);
        in.start = QString::fromLatin1(c.start);
        in.secondsIgnore = QString::fromLatin1(c.seconds);
        in.applyToAll = true;
        const OutsideLineSaved saved = OutsideLines(m_conn).save(in);
        EXPECT_TRUE(saved.unreadable) << c.price << c.start << c.seconds;
        const OutsideLine l = line(QStringLiteral("01"));
        EXPECT_EQ(l.broj, QStringLiteral("01"));
        EXPECT_EQ(l.cenaImp, Money::fromWhole(9));
        EXPECT_EQ(l.start, Money::fromWhole(9));
        EXPECT_EQ(keys::run::LinesInOrder.text(), u"1");
        EXPECT_EQ(
            settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("CenaImpulsa"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
    }
}

// Saving to a code that is not in the table reports found as false and leaves the existing line,
// the order flag and the Startup price untouched.
TEST_F(OutsideLinesTest, SaveOfAMissingLineChangesNothing)
{
    addLine(QStringLiteral("01"), 1);
    set("Run", "DirektneUNiz", "1");
    OutsideLineInput in;
    in.linija = QStringLiteral("99");
    in.price = QStringLiteral("5");
    in.applyToAll = true;
    EXPECT_FALSE(OutsideLines(m_conn).save(in).found);
    EXPECT_EQ(line(QStringLiteral("01")).cenaImp, Money::fromWhole(1));
    EXPECT_EQ(keys::run::LinesInOrder.text(), u"1");
    EXPECT_TRUE(keys::startup::PulsePrice.isMissing());
}

TEST_F(OutsideLinesTest, ApplyToAllSetsEveryLineAndTheDefaultsOfLaterLines)
{
    // With a comma separator, "3,5" and "0,75" are read as 3.5 and 0.75.
    run().DecimalSeparator = QStringLiteral(",");
    addLine(QStringLiteral("01"), 1, 0.1);
    addLine(QStringLiteral("02"), 2, 0.2);
    OutsideLineInput in;
    in.linija = QStringLiteral("02");
    in.price = QStringLiteral("3,5");
    in.start = QStringLiteral("0,75");
    in.applyToAll = true;
    ASSERT_TRUE(OutsideLines(m_conn).save(in).found);
    for (const OutsideLine &l : OutsideLines(m_conn).lines()) {
        EXPECT_EQ(l.cenaImp, Money::fromDouble(3.5)) << l.linija.toStdString();
        EXPECT_EQ(l.start, Money::fromDouble(0.75)) << l.linija.toStdString();
    }
    // Stored with a point whatever the locale.
    EXPECT_EQ(keys::startup::PulsePrice.text(), u"3.5");
    EXPECT_EQ(keys::startup::StartPulsePrice.text(), u"0.75");

    // A line registered after the save takes the new 3.5 default, not the price from before.
    addCall(QStringLiteral("Log"), QStringLiteral("07"));
    ASSERT_EQ(OutsideLines(m_conn).registerLinesFromCalls(), 1);
    EXPECT_EQ(line(QStringLiteral("07")).cenaImp, Money::fromDouble(3.5));
}

TEST_F(OutsideLinesTest, RemoveDeletesTheLineWithItsOutgoingAndIncomingCalls)
{
    addLine(QStringLiteral("01"), 1);
    addLine(QStringLiteral("02"), 1);
    for (int i = 0; i < 3; ++i)
        addCall(QStringLiteral("Log"), QStringLiteral("01"));
    addCall(QStringLiteral("Log"), QStringLiteral("02"));
    addCall(QStringLiteral("Incoming"), QStringLiteral("01"));
    addCall(QStringLiteral("Incoming"), QStringLiteral("02"));
    set("Run", "DirektneUNiz", "1");

    OutsideLines lines(m_conn);
    EXPECT_EQ(lines.callCount(QStringLiteral("01")), 4);
    EXPECT_EQ(lines.remove(QStringLiteral("01")), 4);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Direktne WHERE Linija = '01'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE CO = '01'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Incoming WHERE CO = '01'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Incoming")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Direktne")), 1);
    EXPECT_EQ(keys::run::LinesInOrder.text(), u"0");
}

// refuseWhen makes any DELETE from Incoming fail. remove then throws db::DbError, and the earlier
// deletes from Direktne and Log are undone with it.
TEST_F(OutsideLinesTest, RemoveIsAllOrNothing)
{
    addLine(QStringLiteral("01"), 1);
    addCall(QStringLiteral("Log"), QStringLiteral("01"));
    addCall(QStringLiteral("Incoming"), QStringLiteral("01"));
    // The incoming calls cannot be deleted: the line and its outgoing calls stay.
    refuseWhen(m_conn, QStringLiteral("keep"), QStringLiteral("DELETE"), QStringLiteral("Incoming"), QString(),
               QStringLiteral("kept"));
    EXPECT_THROW(OutsideLines(m_conn).remove(QStringLiteral("01")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Direktne")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 1);
}

} // namespace velmora::test
