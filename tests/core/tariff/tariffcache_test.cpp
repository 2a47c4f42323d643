/*
 * Checks database-backed pricing through CenaRazgovora on a connection: it loads the sample tariff
 * CSV and confirms that a bad file leaves nothing behind. It also shows that rows whose zone is
 * missing are skipped and pins down when edits become visible. Edits from another connection count
 * from the next priced call, while edits through the pricing connection need
 * TariffCache::invalidate(). A Batch reads the data version only once, and the calendar cache
 * keeps one date. A seeded random test then compares the cached pricing with
 * ReferenceTariffSource, which runs one query per lookup, over 20000 calls.
 */
#include "core/tariff/sampletariffs.h"
#include "core/tariff/tariffcache.h"
#include "referencetariffsource.h"
#include "tarifftestsupport.h"

#include <QRandomGenerator>

namespace velmora::test {

namespace {

const QString SampleFile = QStringLiteral(VELMORA_SOURCE_DIR "/data/tariffs/sample-tariffs.csv");

class TariffDatabaseTest : public TariffTest
{
protected:
    void SetUp() override
    {
        TariffTest::SetUp();
        openDatabase(m_conn);
        // The given times are call starts in every test here unless a test changes this.
        m_in.vremePocetak = true;
    }

    CallPrice price(const LineParams &line, const QString &number, const QString &duration,
                    const QString &time = QStringLiteral("12:00"), const QDate &date = monday())
    {
        return CenaRazgovora(m_conn, m_in, line, number, duration, time, date, false);
    }

    void exec(db::Connection &conn, const QString &sql, const QVariantList &values = {})
    {
        db::Statement st = conn.prepare(sql);
        st.bindAll(values);
        st.run();
    }

    db::Connection m_conn;
    PricingInputs m_in;
};

} // namespace

TEST_F(TariffDatabaseTest, SampleTariffsLoadAndPrice)
{
    // loadSampleTariffs returns the number of rows loaded, and -1 on a bad file, as the next test
    // shows.
    ASSERT_GT(loadSampleTariffs(m_conn, SampleFile), 50);
    loadDefaultIntervals(m_conn, m_in);
    // The default intervals are read from the loaded data: 180 s at peak and 360 s off-peak.
    EXPECT_EQ(m_in.secPoImp, 180.0f);
    EXPECT_EQ(m_in.secPoImpSlabSaobracaj, 360.0f);

    LineParams fixed;
    EXPECT_EQ(price(fixed, QStringLiteral("011 123 4567"), QStringLiteral("00:02'01")).impulses, 3); // 60 s
    EXPECT_EQ(price(fixed, QStringLiteral("064/123-4567"), QStringLiteral("00:02'01")).impulses, 5); // 30 s
    EXPECT_EQ(price(fixed, QStringLiteral("0038599"), QStringLiteral("00:00'25")).impulses, 3);      // 12 s
    EXPECT_EQ(price(fixed, QStringLiteral("0011234"), QStringLiteral("00:00'05")).impulses, 5);      // MinVreme 30 / 6
    EXPECT_EQ(price(fixed, QStringLiteral("0700123"), QStringLiteral("00:30'00")).price,
              Money::fromDouble(2.5));                                                          // fixed 2 + 0.5
    // This number falls in the default zone, so 181 s at 180 s per impulse gives 2 impulses.
    EXPECT_EQ(price(fixed, QStringLiteral("2345678"), QStringLiteral("00:03'01")).impulses, 2); // default zone
    EXPECT_FALSE(price(fixed, QStringLiteral("0991234"), QStringLiteral("00:01'00")).noPriceNotice.isEmpty());

    LineParams voip;
    voip.mode = QStringLiteral("1");
    voip.package = 1;
    EXPECT_EQ(price(voip, QStringLiteral("0641234567"), QStringLiteral("00:01'00")).price, Money::fromWhole(12));
    EXPECT_EQ(price(voip, QStringLiteral("0641234567"), QStringLiteral("00:01'00"), QStringLiteral("23:00")).price,
              Money::fromWhole(7));
    // "0800…" under package 1 comes out at a zero price for 10 minutes.
    EXPECT_EQ(price(voip, QStringLiteral("08001234"), QStringLiteral("00:10'00")).price, Money());
}

TEST_F(TariffDatabaseTest, BadTariffFileKeepsNothing)
{
    const QString bad = path(QStringLiteral("bad.csv"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The zone line is valid, but the prefix line's last field "abc" is not a price. Tarif must
    // still be empty afterwards, so the zone row read before the error does not stay either.
    f.write("zone;G1;Lokalni;180;1;360;0\nprefix;011;Beograd;G1;abc\n");
    f.close();
    EXPECT_EQ(loadSampleTariffs(m_conn, bad), -1);
    db::Statement st = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Tarif"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.integer(0), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("loadSampleTariffs")));
}

TEST_F(TariffDatabaseTest, RowWithoutZoneIsInvisible)
{
    exec(m_conn, QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme) "
                                "VALUES ('Z1', 'Zona', 10, 0, 0)"));
    // Row "0211" names zone "XX", which has no Tarif row.
    exec(m_conn, QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES "
                                "('021', 'Novi Sad', 'Z1', 0), ('0211', 'Bez zone', 'XX', 0)"));
    // These rows were written through the pricing connection itself, so the cached copy has to be
    // marked stale before they are seen.
    TariffCache::invalidate();
    m_in.secPoImp = 60;
    // The zone-less "0211" row is skipped and "021" applies at 10 s, so 25 s gives 3 impulses.
    EXPECT_EQ(price(LineParams{}, QStringLiteral("0211234"), QStringLiteral("00:00'25")).impulses, 3);
}

TEST_F(TariffDatabaseTest, EditsCountFromTheNextPricedCall)
{
    ASSERT_GT(loadSampleTariffs(m_conn, SampleFile), 0);
    const LineParams line;
    EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 2);

    // Priced calls without any change reuse the loaded copy.
    const int loads = TariffCache::loads();
    for (int i = 0; i < 50; ++i)
        price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00"));
    // Fifty unchanged calls must not reload the copy; TariffCache::loads() counts reloads.
    EXPECT_EQ(TariffCache::loads(), loads);

    // Another connection to the same file changes a zone and adds a prefix.
    db::Connection editor;
    ASSERT_EQ(editor.open(location(path(QStringLiteral("telefon.mdb"))), QStringLiteral("test-key")),
              db::OpenError::None);
    exec(editor, QStringLiteral("UPDATE Tarif SET SecPoImp = ? WHERE IDTAR = ?"), {15.0, QStringLiteral("Z2")});
    // The editor's commit is seen without invalidate(): zone Z2 now charges 60 s at 15 s per
    // impulse, which gives 4.
    EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 4);
    exec(editor,
         QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES (?, ?, ?, ?)"),
         {QStringLiteral("06412"), QStringLiteral("Nova"), QStringLiteral("Z3"), QVariant::fromValue(Money())});
    // The new, longer prefix "06412" now wins over the shorter one for "0641234". It uses zone Z3.
    EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 5); // 12 s

    // An edit through the pricing connection itself counts once the editor
    // has marked the copy stale.
    exec(m_conn, QStringLiteral("DELETE FROM Tarifiranje WHERE Pozivni = ?"), {QStringLiteral("06412")});
    TariffCache::invalidate();
    // The delete went through m_conn, so invalidate() is needed before the count falls back to 4.
    EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 4);

    // Packages follow the same rule.
    LineParams voip;
    voip.mode = QStringLiteral("1");
    voip.package = 1;
    EXPECT_EQ(price(voip, QStringLiteral("0641234"), QStringLiteral("00:01'00")).price, Money::fromWhole(12));
    exec(editor, QStringLiteral("UPDATE PozivGateway SET Start = ? WHERE IdPoz = ?"),
         {QVariant::fromValue(Money::fromWhole(4)), QStringLiteral("06")});
    // Package rows reload the same way: raising the "06" start price moves the price from 12 to
    // 14.
    EXPECT_EQ(price(voip, QStringLiteral("0641234"), QStringLiteral("00:01'00")).price, Money::fromWhole(14));
}

TEST_F(TariffDatabaseTest, BatchReadsTheDataVersionOnce)
{
    ASSERT_GT(loadSampleTariffs(m_conn, SampleFile), 0);
    const LineParams line;
    db::Connection editor;
    ASSERT_EQ(editor.open(location(path(QStringLiteral("telefon.mdb"))), QStringLiteral("test-key")),
              db::OpenError::None);
    {
        // While the batch object lives, the data version is read only once, at its first priced
        // call.
        TariffCache::Batch batch(m_conn);
        EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 2);
        // Another process's commit during the batch waits for the next batch ...
        exec(editor, QStringLiteral("UPDATE Tarif SET SecPoImp = ? WHERE IDTAR = ?"), {15.0, QStringLiteral("Z2")});
        EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 2);
        // ... while an edit of this process counts at once.
        exec(m_conn, QStringLiteral("UPDATE Tarif SET SecPoImp = ? WHERE IDTAR = ?"), {20.0, QStringLiteral("Z2")});
        TariffCache::invalidate();
        // Z2 is now 20 s, so 60 s gives 3 impulses.
        EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 3);
    }
    exec(editor, QStringLiteral("UPDATE Tarif SET SecPoImp = ? WHERE IDTAR = ?"), {10.0, QStringLiteral("Z2")});
    // After the batch the editor's value of 10 s is seen: 60/10 gives 6 impulses.
    EXPECT_EQ(price(line, QStringLiteral("0641234"), QStringLiteral("00:01'00")).impulses, 6);
}

TEST_F(TariffDatabaseTest, CalendarCacheKeepsTheLastDate)
{
    // Only the night period is set, so noon counts as off-peak only on a non-working day.
    m_in.periodi.periods[0][0] = {1320, 420};
    m_in.periodi.ImaPerioda = true;
    const QDate holiday(2024, 7, 3);
    const QDate other(2024, 7, 4);
    exec(m_conn,
         QStringLiteral("INSERT INTO Kalendar (VremeOd, VremeDo, Vikend, RadniDan, Datum, Naziv) "
                        "VALUES (540, 1020, 0, 0, ?, ?)"),
         {QStringLiteral("2024-07-03 00:00:00"), QStringLiteral("Praznik")});
    // One source object serves all of these calls, so the calendar cache is shared among them.
    DatabaseTariffSource source(m_conn);
    const auto peak = [&](const QDate &d) {
        return HeavyTraffic(source, m_in, QStringLiteral("12:00"), QStringLiteral("00:01'00"), d,
                            QStringLiteral("0211234"));
    };
    const int before = CalendarCache::lookups();
    EXPECT_FALSE(peak(holiday));
    EXPECT_FALSE(peak(holiday));
    // Two lookups of the same date cost a single query.
    EXPECT_EQ(CalendarCache::lookups(), before + 1);
    EXPECT_TRUE(peak(other)); // no row: a working day

    // The holiday becomes a working day; the cached date keeps its answer
    // until another date has been looked up.
    EXPECT_FALSE(peak(holiday));
    exec(m_conn, QStringLiteral("UPDATE Kalendar SET RadniDan = 1"));
    // The update is not seen yet, because the holiday is still the cached date.
    EXPECT_FALSE(peak(holiday));
    EXPECT_TRUE(peak(other));
    // Looking up "other" replaced the cached date, so the holiday is read again and is now a
    // working day.
    EXPECT_TRUE(peak(holiday));

    // A package row for weekends and holidays applies on a non-working weekday.
    exec(m_conn, QStringLiteral("UPDATE Kalendar SET RadniDan = 0"));
    exec(m_conn,
         QStringLiteral("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, "
                        "Vikend, Cena, VremeSekund, MinVreme, Start) VALUES ('P', 5, '06', 'M', 0, 0, 1, ?, 60, "
                        "0, ?)"),
         {QVariant::fromValue(Money::fromWhole(3)), QVariant::fromValue(Money())});
    // The new package row needs invalidate(), and a fresh source object then reads it.
    TariffCache::invalidate();
    LineParams voip;
    voip.mode = QStringLiteral("1");
    voip.package = 5;
    QString notice;
    DatabaseTariffSource fresh(m_conn);
    // On the working Thursday no package 5 row matches, so the price is 1. Pricing "other" first
    // also moves the one-date calendar cache off the holiday, whose cached answer dates from
    // before RadniDan went back to 0.
    EXPECT_EQ(Gateway_Tarif(fresh, m_in, QStringLiteral("0651"), QString(), QStringLiteral("12:00"),
                            QStringLiteral("00:01'00"), other, 5, notice),
              Money::fromWhole(1));
    // On the holiday the weekend row applies: 3 per 60 s for 60 s gives 3.
    EXPECT_EQ(Gateway_Tarif(fresh, m_in, QStringLiteral("0651"), QString(), QStringLiteral("12:00"),
                            QStringLiteral("00:01'00"), holiday, 5, notice),
              Money::fromWhole(3));
}

namespace {

// Returns n random decimal digits, or an empty string when n is 0.
QString randomDigits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// A price list with nested prefixes, zones of every kind, two packages with
// overlapping and over-midnight windows, and a few holidays.
void fillRandomTariffs(db::Connection &conn, QRandomGenerator &rng, QStringList &prefixes)
{
    db::Transaction tx(conn);
    db::Statement zone = conn.prepare(
        QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, SecPoImpSlabSaobracaj, MinVreme) "
                       "VALUES (?, ?, ?, ?, ?, ?)"));
    // The zones cover each kind of interval the pricing handles: a default zone with off-peak, a
    // fractional 7.5 s with a 30 s minimum, a negative fixed count, a zero interval, and Z5 with
    // both an off-peak interval and a minimum.
    const QVariantList zones[] = {
        {QStringLiteral("G1"), QStringLiteral("G1"), 120.0, true, 240.0, 0},
        {QStringLiteral("Z1"), QStringLiteral("Z1"), 60.0, true, 90.0, 0},
        {QStringLiteral("Z2"), QStringLiteral("Z2"), 7.5, false, QVariant(), 30},
        {QStringLiteral("Z3"), QStringLiteral("Z3"), -2.0, false, QVariant(), 0},
        {QStringLiteral("Z4"), QStringLiteral("Z4"), 0.0, false, QVariant(), 0},
        {QStringLiteral("Z5"), QStringLiteral("Z5"), 12.0, true, 24.0, 45},
    };
    for (const QVariantList &z : zones) {
        zone.reset();
        zone.bindAll(z);
        zone.run();
    }
    // "NO" has no Tarif row, so prefixes given this code are skipped at pricing.
    const QStringList zoneCodes = {QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"),
                                   QStringLiteral("Z4"), QStringLiteral("Z5"), QStringLiteral("NO")};
    db::Statement prefix = conn.prepare(
        QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < 600; ++i) {
        // Short heads so that prefixes nest and share their first digits.
        QString p = QStringLiteral("0") + randomDigits(rng, 2 + rng.bounded(4));
        // Every seventh prefix is international ("00" plus 1–4 digits). Every fiftieth is 1–3
        // digits with no leading 0. At i = 0 both tests hold and the later one wins.
        if (i % 7 == 0)
            p = QStringLiteral("00") + randomDigits(rng, 1 + rng.bounded(4));
        if (i % 50 == 0)
            p = randomDigits(rng, 1 + rng.bounded(3));
        prefixes << p;
        prefix.reset();
        prefix.bindAll({p, (rng.bounded(2) ? QStringLiteral("@") : QString()) + QStringLiteral("Dest"),
                        zoneCodes[rng.bounded(zoneCodes.size())],
                        QVariant::fromValue(Money::fromUnits(rng.bounded(3) * 2500))});
        prefix.run();
    }
    db::Statement package = conn.prepare(
        QStringLiteral("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                       "VremeSekund, MinVreme, Start) VALUES ('P', ?, ?, 'N', ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < 300; ++i) {
        package.reset();
        // A third of the package prefixes reuse price-list prefixes, and the rest are "0" plus 0–3
        // digits. Window ends are drawn independently in 0–1440, so some windows run over midnight
        // and some are empty.
        const QString idPoz = i % 3 == 0 ? prefixes[rng.bounded(prefixes.size())]
                                         : QStringLiteral("0") + randomDigits(rng, rng.bounded(4));
        package.bindAll({1 + rng.bounded(2), idPoz, rng.bounded(1441), rng.bounded(1441), rng.bounded(4) == 0,
                         QVariant::fromValue(Money::fromUnits(rng.bounded(200000))),
                         QList<int>{0, 1, 60, 45}[rng.bounded(4)], rng.bounded(40),
                         QVariant::fromValue(Money::fromUnits(rng.bounded(30000)))});
        package.run();
    }
    db::Statement day = conn.prepare(QStringLiteral(
        "INSERT INTO Kalendar (VremeOd, VremeDo, Vikend, RadniDan, Datum, Naziv) VALUES (540, 1020, 0, ?, ?, 'D')"));
    // Eleven calendar rows from 1 to 31 July, three days apart. Rows with an even offset are
    // working days and the others are non-working.
    for (int d = 0; d < 31; d += 3) {
        day.reset();
        day.bindAll({d % 2 == 0, QDate(2024, 7, 1 + d).toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00")});
        day.run();
    }
    tx.commit();
}

} // namespace

TEST_F(TariffDatabaseTest, IndexedPricingEqualsPerCallQueries)
{
    // The fixed seed makes a failing case repeat on every run.
    QRandomGenerator rng(20240701);
    QStringList prefixes;
    fillRandomTariffs(m_conn, rng, prefixes);
    TariffCache::invalidate();
    loadDefaultIntervals(m_conn, m_in);
    m_in.periodi.periods[0][0] = {1320, 420};
    // Saturday is off-peak from 14:00 to midnight. The second Sunday period covers the whole day.
    m_in.periodi.periods[1][0] = {840, 1440};
    m_in.periodi.periods[2][1] = {0, 1440};
    m_in.periodi.ImaPerioda = true;

    const QStringList junk = {QString(), QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("/")};
    int noPrice = 0, notices = 0, packaged = 0;
    for (int i = 0; i < 20000; ++i) {
        // Two thirds of the numbers start with a generated prefix, and the rest start with "0" or
        // nothing. Then 0–8 digits follow, and a fifth of the numbers get a space, dash, slash or
        // nothing inserted at a random place.
        QString number = rng.bounded(3) ? prefixes[rng.bounded(prefixes.size())]
                                        : (rng.bounded(2) ? QStringLiteral("0") : QString());
        number += randomDigits(rng, rng.bounded(9));
        if (rng.bounded(5) == 0)
            number.insert(rng.bounded(number.size() + 1), junk[rng.bounded(junk.size())]);
        QString duration = QStringLiteral("%1:%2'%3")
                               .arg(rng.bounded(3), 2, 10, QChar(u'0'))
                               .arg(rng.bounded(60), 2, 10, QChar(u'0'))
                               .arg(rng.bounded(60), 2, 10, QChar(u'0'));
        // About one call in 200 gets an unparseable duration, which exercises the notice path.
        if (rng.bounded(200) == 0)
            duration = QStringLiteral("0:0x'12");
        const QString time =
            QStringLiteral("%1:%2").arg(rng.bounded(24), 2, 10, QChar(u'0')).arg(rng.bounded(60), 2, 10, QChar(u'0'));
        const QDate date = QDate(2024, 7, 1).addDays(rng.bounded(31));
        LineParams line;
        line.lineCode = QStringLiteral("CO1");
        line.impulsePrice = Money::fromUnits(12345);
        line.mode = rng.bounded(3) == 0 ? QStringLiteral("1") : QStringLiteral("0");
        // Package 0 has no rows, so package-mode calls with it always miss. A secondsIgnore of -5
        // or 0 means no call is skipped for being short.
        line.package = rng.bounded(3);
        line.secondsIgnore = rng.bounded(2) ? 0 : -5;
        m_in.vremePocetak = rng.bounded(2);

        const CallPrice fast = CenaRazgovora(m_conn, m_in, line, number, duration, time, date, false);
        // A new reference source for each call, as ReferenceTariffSource's comment says one source
        // serves one call.
        ReferenceTariffSource reference(m_conn);
        const CallPrice slow = CenaRazgovora(reference, m_in, line, number, duration, time, date, false);
        ASSERT_EQ(fast.price, slow.price) << number.toStdString() << " " << duration.toStdString();
        ASSERT_EQ(fast.impulses, slow.impulses) << number.toStdString();
        ASSERT_EQ(fast.notice, slow.notice) << number.toStdString();
        ASSERT_EQ(fast.noPriceNotice, slow.noPriceNotice) << number.toStdString();
        noPrice += !fast.noPriceNotice.isEmpty();
        notices += !fast.notice.isEmpty();
        // Counts package-mode calls that a package row priced, which are those without a notice.
        packaged += line.mode == u"1" && fast.notice.isEmpty();
    }
    // The sample reaches every branch, not only the easy ones.
    EXPECT_GT(noPrice, 100);
    EXPECT_GT(notices, 100);
    EXPECT_GT(packaged, 100);
}

} // namespace velmora::test
