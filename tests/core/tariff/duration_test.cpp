#include "core/tariff/duration.h"
#include "tarifftestsupport.h"

namespace velmora::test {

namespace {

struct DurationCase
{
    const char *text;
    int seconds;
};

class DurationTest : public TariffTest
{
protected:
    // The reader with the separators of the exchange's layout.
    int TrajanjeRazgovoraSec(const QString &text, bool showMessage) const
    {
        return velmora::TrajanjeRazgovoraSec(QStringView(text), showMessage, m_sep1, m_sep2);
    }

    QChar m_sep1 = u':';
    QChar m_sep2 = u'\'';
};

} // namespace

TEST_F(DurationTest, ReadsDurationTexts)
{
    const DurationCase cases[] = {
        {"01:02'03", 3723},  {"00:01'23\r", 83}, // trailing carriage return of the record
        {"00:01'23 ", 83},   {"  0:00'07", 7},
        {"00:01'2x", -1},                       // seconds not a number, two characters
        {"00:01'23xyz", 83},                    // more than two characters: cut to "23"
        {"0:300'00", -1},                       // minutes above 255
        {"-1:00'00", -1},    {"00:01", -1},     // no second separator
        {"0001'00", -1},                        // no first separator
        {"aa:01'00", -1},    {"00:00'02.5", 2}, // halves go to the even neighbour
        {"00:00'03.5", 4},   {"", 0},
        {"   ", 0},
    };
    for (const DurationCase &c : cases)
        EXPECT_EQ(TrajanjeRazgovoraSec(QString::fromLatin1(c.text), false), c.seconds) << c.text;
}

// Garbled or signed durations are bad texts, logged with the text itself;
// real ones up to 255:59'59 are read and leave no log entry.
TEST_F(DurationTest, ImplausibleDurationsAreBadAndLogged)
{
    // clang-format off
    const DurationCase cases[] = {
        {"00:59'59", 3599},
        {"255:00'00", 918000},
        {"255:59'59", 921599},
        {"0:00'00", 0},
        {"00:59'59.4", 3599},
        {"99:99'99", -1},
        {"-0:05'00", -1},
        {"00:60'60", -1},
        {"00:60'00", -1},
        {"00:00'60", -1},
        {"00:59'59.5", -1},        // rounds to 60 seconds
        {"+0:01'00", -1},
        {"00:+1'00", -1},
        {"00:-0'30", -1},
        {"00:01'-5", -1},
        {"00:01'+05", -1},
        {"256:00'00", -1},
    };
    // clang-format on
    const QString entry = QStringLiteral("Function TrajanjeRazgovoraSec Proverite Format Za Vreme");
    for (const DurationCase &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const qsizetype before = errorLog().count(entry);
        EXPECT_EQ(TrajanjeRazgovoraSec(text, false), c.seconds) << c.text;
        const QString log = errorLog();
        if (c.seconds < 0) {
            EXPECT_EQ(log.count(entry), before + 1) << c.text;
            EXPECT_TRUE(log.contains(QStringLiteral("Dobijeni string: >") + text + u'<')) << c.text;
        } else {
            EXPECT_EQ(log.count(entry), before) << c.text;
        }
    }
}

TEST_F(DurationTest, UsesTheConfiguredSeparators)
{
    m_sep1 = u'.';
    m_sep2 = u':';
    EXPECT_EQ(TrajanjeRazgovoraSec(QStringLiteral("1.02:03"), false), 3723);
    EXPECT_EQ(TrajanjeRazgovoraSec(QStringLiteral("01:02'03"), false), -1);
}

TEST_F(DurationTest, BadTextIsLoggedWithTheTextItself)
{
    EXPECT_EQ(TrajanjeRazgovoraSec(QStringLiteral("00:01'2x"), false), -1);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Function TrajanjeRazgovoraSec Proverite Format Za Vreme")));
    EXPECT_TRUE(log.contains(QStringLiteral("Dobijeni string: >00:01'2x<")));
}

TEST_F(DurationTest, LenientReadingAndTimeOfDay)
{
    const LenientDuration d = lenientDuration(u"01:20'05x", u':', u'\'');
    EXPECT_EQ(d.hours, 1);
    EXPECT_EQ(d.minutes, 20);
    EXPECT_EQ(d.seconds, 5);
    const LenientDuration junk = lenientDuration(u"ab:cd'ef", u':', u'\'');
    EXPECT_EQ(junk.hours + junk.minutes + junk.seconds, 0);
    EXPECT_EQ(minuteOfDay(u"07:10"), 430);
    EXPECT_EQ(minuteOfDay(u"23:59"), 1439);
    EXPECT_EQ(minuteOfDay(u" 0:05"), 5);
    // An event's EndTime may hold any number: bounded, never past int.
    EXPECT_EQ(minuteOfDay(u"-35791394:00"), -1000000);
    EXPECT_EQ(minuteOfDay(u"99999999999:00"), 1000000);
}

TEST_F(DurationTest, DateHelpers)
{
    EXPECT_FALSE(JeVikend(monday().addDays(4))); // Friday
    EXPECT_TRUE(JeVikend(saturday()));
    EXPECT_TRUE(JeVikend(sunday()));
    EXPECT_EQ(SistemDate_U_SQLDate(QDate(2024, 7, 4)), QStringLiteral("2024-07-04 00:00:00"));
    EXPECT_TRUE(SistemDate_U_SQLDate(QDate()).isEmpty());
}

} // namespace velmora::test
