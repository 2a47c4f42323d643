// Date, time and number readers of the record layout, the wildcard matcher
// and the column cutter.
#include "core/foundation/appfolder.h"
#include "core/foundation/runcontext.h"
#include "core/records/datereaders.h"
#include "core/records/recordlayout.h"
#include "core/records/wildcard.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Readers may write to the error log; keep it in a temporary folder and keep
// message boxes off unless a case asks for them.
class ReadersTest : public test::AppFolderTest
{
protected:
    // Starts each test from "." as DecimalSeparator. The TextToSingle test later switches it to
    // ",".
    void SetUp() override
    {
        AppFolderTest::SetUp();
        run().DecimalSeparator = QStringLiteral(".");
    }
};

struct DateCase
{
    const char *text;
    const char *format;
    const char *separator;
    bool valid;
    QDate date; // checked when valid
};

// The text must match the picture's length, the separator argument (not the picture's own
// character) must sit at each separator place, and the year must lie from 1900 to 2100. Two-digit
// years up to 29 go to 2000s and 30 on to 1900s.
TEST_F(ReadersTest, DateFromPBXChecksLengthSeparatorRangeAndCalendar)
{
    // "01.02.02" passes with picture MM/dd/yy because the separator argument is "."; "12-25-10"
    // fails with "/".
    const DateCase cases[] = {
        {"29.02.2011", "dd.MM.yyyy", ".", false, {}},
        {"29.02.2012", "dd.MM.yyyy", ".", true, QDate(2012, 2, 29)},
        {"01.01.1899", "dd.MM.yyyy", ".", false, {}},
        {"1.01.2011", "dd.MM.yyyy", ".", false, {}},
        {"01.01.2101", "dd.MM.yyyy", ".", false, {}},
        {"31.12.2100", "dd.MM.yyyy", ".", true, QDate(2100, 12, 31)},
        {"12/25/10", "MM/dd/yy", "/", true, QDate(2010, 12, 25)},
        {"12-25-10", "MM/dd/yy", "/", false, {}},
        {"13/01/10", "MM/dd/yy", "/", false, {}},
        {"01/02/29", "MM/dd/yy", "/", true, QDate(2029, 1, 2)},
        {"01/02/30", "MM/dd/yy", "/", true, QDate(1930, 1, 2)},
        {"0a/02/02", "MM/dd/yy", "/", false, {}},
        {"01/02x02", "MM/dd/yy", "/", false, {}},
        {"01x02/02", "MM/dd/yy", "/", false, {}},
        {"01.02.02", "MM/dd/yy", ".", true, QDate(2002, 1, 2)},
        {"02/01/03", "yy/MM/dd", "/", true, QDate(2002, 1, 3)},
        {"**/**/**", "MM/dd/yy", "/", false, {}},
    };
    for (const DateCase &c : cases) {
        QDate d;
        const bool ok = DateFromPBX(QString::fromLatin1(c.text), d, QString::fromLatin1(c.format),
                                    QString::fromLatin1(c.separator));
        EXPECT_EQ(ok, c.valid) << c.text << " " << c.format;
        if (c.valid) {
            EXPECT_EQ(d, c.date) << c.text;
        }
    }
}

// A failed check still returns a date: 31 Feb 2011 is 3 days past the 28th, so it rolls to 3 Mar
// 2011.
TEST_F(ReadersTest, DateFromPBXReturnsRolledOverDateWhenInvalid)
{
    QDate d;
    EXPECT_FALSE(DateFromPBX(QStringLiteral("02/31/11"), d, QStringLiteral("MM/dd/yy"), QStringLiteral("/")));
    EXPECT_EQ(d, QDate(2011, 3, 3));
}

// This overload takes DateFormat and DateSeparator from the layout. A picture with no yyyy part
// fails and writes "Function DateFromPBX" to the error log.
TEST_F(ReadersTest, DateFromPBXUsesTheLoadedLayoutAndLogsAPictureWithoutYear)
{
    RecordLayout l;
    l.DateFormat = QStringLiteral("dd.MM.yyyy");
    l.DateSeparator = QStringLiteral(".");
    QDate d;
    EXPECT_TRUE(DateFromPBX(QStringLiteral("29.02.2012"), d, l));
    l.DateFormat = QStringLiteral("dd.MM.MMMM");
    EXPECT_FALSE(DateFromPBX(QStringLiteral("29.02.2012"), d, l));
    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Function DateFromPBX"));
}

// Parts are read by picture position without a validity test. A non-digit part, or a picture with
// no year, gives 30 Dec 1899.
TEST_F(ReadersTest, DateFromCustomFormatGivesZeroDateForNonNumericParts)
{
    EXPECT_EQ(DateFromCustomFormat(QStringLiteral("25.12.2010"), QStringLiteral("dd.MM.yyyy")), QDate(2010, 12, 25));
    EXPECT_EQ(DateFromCustomFormat(QStringLiteral("101225"), QStringLiteral("yyMMdd")), QDate(2010, 12, 25));
    // No validity test: day 31 of February rolls over.
    EXPECT_EQ(DateFromCustomFormat(QStringLiteral("02/31/11"), QStringLiteral("MM/dd/yy")), QDate(2011, 3, 3));
    EXPECT_EQ(DateFromCustomFormat(QStringLiteral("ab/31/11"), QStringLiteral("MM/dd/yy")), QDate(1899, 12, 30));
    EXPECT_EQ(DateFromCustomFormat(QStringLiteral("02/31/11"), QStringLiteral("MM/dd")), QDate(1899, 12, 30));
}

// Valid times come back as 24-hour "hh:mm" with seconds dropped. Any unreadable or impossible time
// gives "01:01". 12AM maps to 00 and 12PM stays 12.
TEST_F(ReadersTest, TimeFromPBXNormalisesTo24Hours)
{
    const std::pair<const char *, const char *> cases[] = {
        {"10:05PM", "22:05"},
        {"12:05PM", "12:05"},
        {"12:05AM", "00:05"},
        {"01:07PM", "13:07"},
        {"9:05", "09:05"},
        {"25:00", "01:01"},
        {"10:05:33", "10:05"},
        {" 10:03AM ", "10:03"},
        {"13:05PM", "01:01"},
        {"10:60", "01:01"},
        {"1005", "01:01"},
        {"ab:cd", "01:01"},
        {"23:59", "23:59"},
        {"1:07AM", "01:07"},
        // Readable parts that are no "hh:mm" as written: the result is
        // built from their numbers; digits past int are no hour at all.
        {"012:05PM", "12:05"},
        {"012:05AM", "00:05"},
        {"1 :03", "01:03"},
        {"10: 5", "10:05"},
        {"0009:05", "09:05"},
        {"99999999999:00", "01:01"},
        {"4294967305:05", "01:01"},
    };
    // A single loop; the input is printed on a mismatch.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TimeFromPBX(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// The same impossible time writes nothing while ShowErrorBoxes is off; the log file does not even
// exist. With boxes on, it is logged.
TEST_F(ReadersTest, TimeFromPBXShowsTheImpossibleTimeOnlyWithBoxesOn)
{
    const QString logPath = AppFolder::file(QStringLiteral("ErrorLog.txt"));
    TimeFromPBX(QStringLiteral("25:00"));
    EXPECT_FALSE(QFile::exists(logPath));
    run().ShowErrorBoxes = true;
    TimeFromPBX(QStringLiteral("25:00"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Vreme razgovora: 25:00 ???"));
}

// Only plain "h:m" digits are accepted, with hour up to 24 and minute up to 60 inclusive.
// Suffixes, missing parts and overflowing digits are rejected.
TEST_F(ReadersTest, IsClockTime)
{
    const std::pair<const char *, bool> cases[] = {
        {"24:60", true},
        {"10:05", true},
        {"0:0", true},
        {"10:05PM", false},
        {"1005", false},
        {"25:00", false},
        {"10:61", false},
        {":05", false},
        {"10:", false},
        // Digits past int once read as 0.
        {"99999999999:00", false},
        {"10:4294967296", false},
    };
    for (const auto &[in, expected] : cases)
        EXPECT_EQ(IsClockTime(QString::fromLatin1(in)), expected) << in;
}

// A point is always read as the decimal mark. A comma is also read once DecimalSeparator is ",".
// Text that is no number, or empty text, gives 0.
TEST_F(ReadersTest, TextToSingleReadsThePointWhateverTheLocale)
{
    EXPECT_FLOAT_EQ(TextToSingle(QStringLiteral(" 12.5 ")), 12.5f);
    EXPECT_FLOAT_EQ(TextToSingle(QStringLiteral("7")), 7.0f);
    EXPECT_FLOAT_EQ(TextToSingle(QStringLiteral("abc")), 0.0f);
    EXPECT_FLOAT_EQ(TextToSingle(QString()), 0.0f);
    run().DecimalSeparator = QStringLiteral(",");
    EXPECT_FLOAT_EQ(TextToSingle(QStringLiteral("12.5")), 12.5f);
    EXPECT_FLOAT_EQ(TextToSingle(QStringLiteral("12,5")), 12.5f);
}

// The whole text must match. '#' takes one digit, '?' any one character, "[..]" a class, "[!..]" a
// negated class, and '*' any run. An unclosed '[' matches nothing, and "[#]" matches a literal
// '#'.
TEST(Wildcard, MatchesTheWholeText)
{
    struct Case
    {
        const char *text;
        const char *pattern;
        bool match;
    };
    const Case cases[] = {
        {"01/02/02", "##/##/##", true},
        {"01/0a/02", "##/##/##", false},
        {"01/02/0", "##/##/##", false},
        {"10:05PM", "##:##[AP]M", true},
        {"10:05XM", "##:##[AP]M", false},
        {"10:05PM", "##:##?M", true},
        {" 1200 ", " [ 0-9]### ", true},
        {"  101 ", " [ 0-9]### ", true},
        {" *123 ", " [ 0-9]### ", false},
        {"x", "[!0-9]", true},
        {"5", "[!0-9]", false},
        {"<I>123", "<I>*", true},
        {"<I>", "<I>*", true},
        {"abc<I>def", "*<I>*", true},
        {"abcdef", "*<I>*", false},
        {"", "", true},
        {"a", "", false},
        {"[", "[", false},
        {"#", "[#]", true},
        {"x", "*[abc", false},
        {"ab", "*?", true},
        // Many "*" against a long run: every split of every "*" would take
        // minutes; the match must still end at once.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*a*b", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wildcardMatch(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.match)
            << c.text << " ~ " << c.pattern;
}

// Columns are 1-based and inclusive, and the end is clipped to the line (24 to 30 gives "01"). A
// start of 0, a start past the end, or an end before the start gives an empty string.
TEST(CutColumns, NeverReadsPastTheLine)
{
    const QString line = QStringLiteral("01/02/02 10:15AM  1200 01");
    EXPECT_EQ(cutColumns(line, 1, 8), QStringLiteral("01/02/02"));
    EXPECT_EQ(cutColumns(line, 19, 22), QStringLiteral("1200"));
    EXPECT_EQ(cutColumns(line, 24, 30), QStringLiteral("01"));
    EXPECT_EQ(cutColumns(line, 26, 30), QString());
    EXPECT_EQ(cutColumns(line, 0, 5), QString());
    EXPECT_EQ(cutColumns(line, 10, 9), QString());
    EXPECT_EQ(cutColumns(QString(), 1, 1), QString());
}

} // namespace
