/*
 * Checks the date helpers as plain functions with no shared state. DateFromText reads dd.MM.yyyy
 * text with an optional time and gives the zero date, 30.12.1899, for anything unreadable.
 * IsValidTextDate accepts the date alone, and ShiftDate steps by months and days, carrying an
 * impossible day into the next month. Further checks cover the swap into MM/dd/yyyy order and the
 * stored yyyy-MM-dd HH:mm:ss form, which is compared case by case with what QDateTime::fromString
 * accepts.
 */
#include "core/foundation/dates.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

TEST(DatesTest, DateFromTextReadsDateAndOptionalTime)
{
    struct Case
    {
        const char *text;
        QDateTime expected;
    };
    // Day and month need two digits and the year four, while the hour may have one digit and
    // seconds are optional. 31.02.2024 is refused as an impossible day rather than rolled over.
    const Case cases[] = {
        {"05.07.2024", at(2024, 7, 5)},
        {"29.02.2024", at(2024, 2, 29)},
        {"05.07.2024 23:59", at(2024, 7, 5, 23, 59)},
        {"05.07.2024 9:05:30", at(2024, 7, 5, 9, 5, 30)},
        {"31.12.2023 00:00:00", at(2023, 12, 31)},
        // Unreadable texts become the zero date.
        {"", zeroDate()},
        {"__.__.____", zeroDate()},
        {"31.02.2024", zeroDate()},
        {"1.1.2024", zeroDate()},
        {"05.07.2024 25:00", zeroDate()},
        {"05.07.2024 abc", zeroDate()},
        {"05.07 10:00", zeroDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
    // The zero date is midnight on 30.12.1899.
    EXPECT_EQ(zeroDate(), at(1899, 12, 30));
}

TEST(DatesTest, ValidTextDates)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    // Unlike DateFromText, any time part makes the text invalid, and 30.12.1899 itself counts as
    // valid.
    const Case cases[] = {
        {"29.02.2024", true},  {"30.12.1899", true},  {"31.12.2024", true},
        {"31.02.2024", false}, {"29.02.2023", false}, {"1.1.2024", false},
        {"01.01.24", false},   {"", false},           {"__.__.____", false},
        {"05-07-2024", false}, {"05.07.2024 10:00", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidTextDate(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(DatesTest, ShiftDateCarriesCalendarOverflow)
{
    struct Case
    {
        QDateTime from;
        qint16 months;
        qint16 days;
        const char *expected;
    };
    // An impossible day carries forward: 31.01.2024 plus one month would be 31 February, two days
    // past the end of leap February, so it gives 02.03.2024, and 31.03.2024 minus one month lands
    // on the same day. From 10.05.2024, minus 14 months is 10.03.2023 and 40 days less is
    // 29.01.2023. The time is dropped, and an invalid QDateTime counts as the zero date.
    const Case cases[] = {
        {at(2024, 1, 31), 1, 0, "02.03.2024"},
        {at(2024, 3, 1), 0, -1, "29.02.2024"},
        {at(2023, 3, 1), 0, -1, "28.02.2023"},
        {at(2024, 3, 31), 1, 0, "01.05.2024"},
        {at(2024, 12, 15), 1, 0, "15.01.2025"},
        {at(2024, 1, 31), -1, 0, "31.12.2023"},
        {at(2024, 12, 31), 0, 1, "01.01.2025"},
        {at(2024, 3, 31), -1, 0, "02.03.2024"},
        {at(2024, 5, 10), -14, -40, "29.01.2023"},
        {at(2024, 7, 5, 23, 59), 0, 0, "05.07.2024"},
        {zeroDate(), 0, 1, "31.12.1899"},
        {QDateTime(), 0, 1, "31.12.1899"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShiftDate(c.from, c.months, c.days), QString::fromLatin1(c.expected))
            << c.from.toString(u"dd.MM.yyyy").toStdString() << " " << c.months << " " << c.days;

    // A step button on an unreadable date starts from the zero date.
    EXPECT_EQ(ShiftDate(DateFromText("__.__.____"), 1, 0), "30.01.1900");
}

TEST(DatesTest, TextDateToSqlOrder)
{
    // Day and month swap places and dots become slashes, while empty or short text gives an empty
    // result.
    EXPECT_EQ(TextDate_U_SQLDate("05.07.2024"), "07/05/2024");
    EXPECT_EQ(TextDate_U_SQLDate("31.12.1999"), "12/31/1999");
    EXPECT_EQ(TextDate_U_SQLDate(""), QString());
    EXPECT_EQ(TextDate_U_SQLDate("1.1.24"), QString());
}

TEST(DatesTest, IsoTextRoundTrip)
{
    // A date alone is written and read as midnight, and dotted text is refused. An invalid
    // QDateTime writes as empty, and logDateTime uses the dd.MM.yyyy HH:mm:ss form.
    const QDateTime dt = at(2024, 2, 29, 7, 8, 9);
    EXPECT_EQ(toIsoText(dt), "2024-02-29 07:08:09");
    EXPECT_EQ(toIsoText(QDate(2024, 2, 29)), "2024-02-29 00:00:00");
    EXPECT_EQ(fromIsoText("2024-02-29 07:08:09"), dt);
    EXPECT_EQ(fromIsoText("2024-02-29"), at(2024, 2, 29));
    EXPECT_FALSE(fromIsoText("29.02.2024").isValid());
    EXPECT_EQ(toIsoText(QDateTime()), QString());
    EXPECT_EQ(logDateTime(dt), "29.02.2024 07:08:09");
}

// The stored form is read and written without Qt's general date parser;
// what it accepted and refused stays the same.
TEST(DatesTest, StoredFormReadAndWrittenAsTheGeneralParserDid)
{
    struct Case
    {
        QString text;
        bool stored; // the stored form of a real day and time
    };
    const Case cases[] = {{"2024-02-29 07:08:09", true},
                          {"2024-02-30 07:08:09", false},
                          {"2023-02-29", false},
                          {"2024-12-31 23:59:59", true},
                          {"2024-12-31 24:00:00", false},
                          {"2024-13-01", false},
                          {"2024-01-01 00:60:00", false},
                          {"2024-1-01 00:00:00", false},
                          {"2024-01-01T00:00:00", false},
                          {"2024-01-01 0a:00:00", false},
                          {"0001-01-01", true},
                          {"9999-12-31 23:59:59", true},
                          {"", false},
                          {"2024-01-01 00:00", false},
                          {" 2024-01-01", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The reference is what QDateTime::fromString gives for the full form, falling back to
        // midnight when only the date part parses; fromIsoText must agree in every case, invalid
        // ones included.
        QDateTime general = QDateTime::fromString(c.text, u"yyyy-MM-dd HH:mm:ss");
        if (!general.isValid() && QDate::fromString(c.text, u"yyyy-MM-dd").isValid())
            general = QDateTime(QDate::fromString(c.text, u"yyyy-MM-dd"), QTime(0, 0));
        EXPECT_EQ(fromIsoText(c.text), general);
        QDate day;
        QTime time;
        // splitIsoText accepts the full form or the date alone, with two-digit fields, a space as
        // separator and nothing around them. 2024-01-01 00:00, which lacks seconds, is refused.
        ASSERT_EQ(splitIsoText(c.text, day, time), c.stored);
        if (c.stored) {
            EXPECT_EQ(QDateTime(day, time), general);
            EXPECT_EQ(toIsoText(general), general.toString(u"yyyy-MM-dd HH:mm:ss"));
            EXPECT_EQ(isoDayText(day), day.toString(u"yyyy-MM-dd"));
        }
    }
    // A five-digit year must print as Qt prints it, and an invalid date prints empty.
    EXPECT_EQ(isoDayText(QDate(12345, 1, 2)), QDate(12345, 1, 2).toString(u"yyyy-MM-dd"));
    EXPECT_EQ(isoDayText(QDate()), QString());
}

} // namespace
} // namespace velmora::test
