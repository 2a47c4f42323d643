/*
 * Tests the working-day calendar kept in Kalendar. A year is filled day by day from a weekly
 * pattern indexed from Monday, and single days can then be edited. The holidays are the
 * non-working days not marked weekend, and they can be written into Praznici. The selectable years
 * run from the oldest call to a given year. Pricing is shown to read the calendar on every call,
 * so a day edit or a recreated year changes the very next price. Times are minutes from midnight.
 */
#include "core/tariff/calendar.h"
#include "tarifftestsupport.h"

namespace velmora::test {

namespace {

class CalendarTest : public TariffTest
{
protected:
    // Every test works through m_conn, which openDatabase readies after the parent's setup.
    void SetUp() override
    {
        TariffTest::SetUp();
        openDatabase(m_conn);
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        db::Statement st = m_conn.prepare(sql);
        st.bindAll(values);
        st.run();
    }
    // Returns the first column of the first row, or -1 when no row comes back, so a missing result
    // cannot pass as a count of zero.
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        db::Statement st = m_conn.prepare(sql);
        st.bindAll(values);
        return st.next() ? st.integer(0) : -1;
    }

    db::Connection m_conn;
};

// Differs from the default pattern only on Wednesday and Saturday, so the per-day checks and the
// read-back can tell which pattern a year was made from.
WeekPattern officePattern()
{
    WeekPattern p = defaultWeekPattern();
    p[2] = {true, 480, 960}; // Wednesday 08:00-16:00
    p[5] = {true, 540, 780}; // Saturday 09:00-13:00
    return p;
}

} // namespace

TEST_F(CalendarTest, AYearIsCreatedFromTheWeeklyPatternAndReadBack)
{
    Calendar calendar(m_conn);
    EXPECT_FALSE(calendar.hasYear(2024));
    EXPECT_FALSE(calendar.pattern(2024).has_value());
    EXPECT_EQ(calendar.nameWidth(), 30);

    calendar.createYear(2024, officePattern());
    EXPECT_TRUE(calendar.hasYear(2024));
    EXPECT_FALSE(calendar.hasYear(2025));
    // 2024 is a leap year, so one row per day gives 366.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar")), 366);
    EXPECT_EQ(calendar.month(2024, 2).size(), 29);

    struct Expect
    {
        QDate date;
        bool working;
        bool weekend;
        int from;
        int to;
    };
    // Default days run from 540 to 1020. Saturday works here only because of the office pattern,
    // and Sunday stays non-working and is marked weekend.
    const Expect days[] = {
        {QDate(2024, 1, 1), true, false, 540, 1020},   // Monday
        {QDate(2024, 1, 3), true, false, 480, 960},    // Wednesday
        {QDate(2024, 2, 29), true, false, 540, 1020},  // Thursday
        {QDate(2024, 6, 1), true, false, 540, 780},    // Saturday
        {QDate(2024, 12, 29), false, true, 540, 1020}, // Sunday
        {QDate(2024, 12, 31), true, false, 540, 1020}, // Tuesday
    };
    for (const Expect &e : days) {
        SCOPED_TRACE(e.date.toString(Qt::ISODate).toStdString());
        const std::optional<CalendarDay> d = calendar.day(e.date);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->working, e.working);
        EXPECT_EQ(d->weekend, e.weekend);
        EXPECT_EQ(d->from, e.from);
        EXPECT_EQ(d->to, e.to);
    }
    // Stored in the engine's date form.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar WHERE Datum = '2024-03-01 00:00:00'")), 1);

    const std::optional<WeekPattern> back = calendar.pattern(2024);
    ASSERT_TRUE(back.has_value());
    for (int w = 0; w < 7; ++w) {
        EXPECT_EQ((*back)[w].working, officePattern()[w].working) << w;
        EXPECT_EQ((*back)[w].from, officePattern()[w].from) << w;
        EXPECT_EQ((*back)[w].to, officePattern()[w].to) << w;
    }

    // Creating again replaces the year and its single-day changes.
    CalendarDay holiday = *calendar.day(QDate(2024, 5, 1));
    holiday.working = false;
    ASSERT_TRUE(calendar.updateDay(holiday));
    calendar.createYear(2024, defaultWeekPattern());
    // The row count stays 366, so the year is replaced rather than added. May 1 is working again,
    // and June 1, a Saturday, takes the default pattern's day off.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar")), 366);
    EXPECT_TRUE(calendar.day(QDate(2024, 5, 1))->working);
    EXPECT_FALSE(calendar.day(QDate(2024, 6, 1))->working);
}

TEST_F(CalendarTest, ADayEditChangesOnlyADayThatHasARow)
{
    Calendar calendar(m_conn);
    calendar.createYear(2025, defaultWeekPattern());
    // The fields are date, working, weekend, from, to and name. A day that is not working and not
    // marked weekend counts as a holiday.
    CalendarDay day{QDate(2025, 5, 1), false, false, 600, 660, QStringLiteral("Praznik rada")};
    ASSERT_TRUE(calendar.updateDay(day));
    const CalendarDay stored = *calendar.day(day.date);
    EXPECT_TRUE(stored.isHoliday());
    EXPECT_EQ(stored.from, 600);
    EXPECT_EQ(stored.to, 660);
    EXPECT_EQ(stored.name, u"Praznik rada");

    day.date = QDate(2026, 5, 1);
    // 2026 has no rows, so updateDay reports false and creates none. 2025, not a leap year, keeps
    // its 365 rows.
    EXPECT_FALSE(calendar.updateDay(day));
    EXPECT_FALSE(calendar.day(day.date).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Kalendar")), 365);
}

TEST_F(CalendarTest, HolidaysAreTheNonWorkingWorkdaysAndPrazniciIsRewritten)
{
    Calendar calendar(m_conn);
    calendar.createYear(2025, defaultWeekPattern());
    // Jan 1, Jan 7 and May 1 2025 fall on a Wednesday, a Tuesday and a Thursday.
    for (const QDate &d : {QDate(2025, 1, 1), QDate(2025, 1, 7), QDate(2025, 5, 1)}) {
        CalendarDay day = *calendar.day(d);
        day.working = false;
        calendar.updateDay(day);
    }
    // A weekend day is no holiday, however it is marked.
    EXPECT_EQ(calendar.holidays(2025), (QList<QDate>{QDate(2025, 1, 1), QDate(2025, 1, 7), QDate(2025, 5, 1)}));
    // A year without rows has no holidays.
    EXPECT_TRUE(calendar.holidays(2024).isEmpty());

    exec(QStringLiteral("INSERT INTO Praznici (Datum, Naziv) VALUES ('2020-01-01 00:00:00', 'old')"));
    // The 2020 row goes, leaving only the two dates given, each stored with the name 'praynik'.
    calendar.storeHolidays({QDate(2025, 1, 1), QDate(2025, 1, 7)});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Praznici")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Praznici WHERE Datum = '2025-01-07 00:00:00' AND "
                                   "Naziv = 'praynik'")),
              1);
}

TEST_F(CalendarTest, TheYearsRunFromTheOldestCallToThisYear)
{
    Calendar calendar(m_conn);
    // With no calls at all, the list holds just the given year.
    EXPECT_EQ(calendar.years(2026, true), QList<int>{2026});
    exec(QStringLiteral("INSERT INTO Log (Datum, CO) VALUES ('2023-06-01 10:00:00', '01')"));
    // A call without a date does not move the start.
    exec(QStringLiteral("INSERT INTO Log (Datum, CO) VALUES (NULL, '01')"));
    exec(QStringLiteral("INSERT INTO Incoming (Datum, CO) VALUES ('2021-02-03 10:00:00', '01')"));
    // With false only Log is read, so the 2021 Incoming call counts only when the flag is true.
    EXPECT_EQ(calendar.years(2026, false), (QList<int>{2023, 2024, 2025, 2026}));
    EXPECT_EQ(calendar.years(2026, true), (QList<int>{2021, 2022, 2023, 2024, 2025, 2026}));
}

// Pricing reads the calendar for every call: a holiday set while the program
// runs prices the very next call of that day at the off-peak interval.
TEST_F(CalendarTest, AHolidayTurnsTheNextCallOffPeak)
{
    // Tariff M takes 60 seconds per impulse at peak and 120 off-peak, and Tarifiranje routes 064
    // numbers to it.
    exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj) "
                        "VALUES ('M', 'Mobilni', 60, 1, 0, 120)"));
    exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('064', '@Mobilni', 'M')"));
    PricingInputs in;
    in.vremePocetak = true;
    LineParams line;
    const QDate wednesday(2025, 3, 5);
    // Prices a five-minute call to a 064 number at 12:00 on the given date, which lies inside the
    // default 540 to 1020 minutes.
    const auto impulses = [&](const QDate &date) {
        return CenaRazgovora(m_conn, in, line, QStringLiteral("0641234567"), QStringLiteral("00:05'00"),
                             QStringLiteral("12:00"), date, false)
            .impulses;
    };

    Calendar calendar(m_conn);
    calendar.createYear(2025, defaultWeekPattern());
    EXPECT_EQ(impulses(wednesday), 5);         // peak: 300 s / 60
    // 300 / 120 is 2.5, and the expected 3 shows that a part impulse counts as a whole one.
    EXPECT_EQ(impulses(QDate(2025, 3, 8)), 3); // Saturday, not a working weekday: 300 s / 120
    // Wednesday gives 5 again right after the Saturday, so nothing from the previous price carries
    // over.
    EXPECT_EQ(impulses(wednesday), 5);

    CalendarDay day = *calendar.day(wednesday);
    day.working = false;
    ASSERT_TRUE(calendar.updateDay(day));
    // Once the Wednesday is marked non-working, its very next call prices off-peak through the
    // same connection.
    EXPECT_EQ(impulses(wednesday), 3);

    day.working = true;
    ASSERT_TRUE(calendar.updateDay(day));
    EXPECT_EQ(impulses(wednesday), 5);

    // A new calendar counts at once too.
    WeekPattern noWednesday = defaultWeekPattern();
    noWednesday[2].working = false;
    calendar.createYear(2025, noWednesday);
    EXPECT_EQ(impulses(wednesday), 3);
}

TEST(CalendarTexts, ClockAndMonthTexts)
{
    // clockText writes minutes as HH:MM and keeps 1440 as 24:00 rather than wrapping to 00:00.
    // clockMinutes reads the text back, so 07:30 gives 450.
    EXPECT_EQ(clockText(0), u"00:00");
    EXPECT_EQ(clockText(1260), u"21:00");
    EXPECT_EQ(clockText(1440), u"24:00");
    EXPECT_EQ(clockMinutes(QStringLiteral("07:30")), 450);
    EXPECT_EQ(clockMinutes(QStringLiteral("24:00")), 1440);
    EXPECT_EQ(MonthText(1, false), u"Januar");
    EXPECT_EQ(MonthText(6, false), u"Juni");
    EXPECT_EQ(MonthText(12, false), u"Decembar");
    // A month number outside 1 to 12 gives an empty text.
    EXPECT_EQ(MonthText(13, false), u"");
}

} // namespace velmora::test
