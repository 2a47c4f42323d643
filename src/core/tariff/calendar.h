#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace velmora {

namespace db {
class Connection;
}

// One day of the calendar (a row of Kalendar).  Times are minutes after
// midnight.
struct CalendarDay
{
    QDate date;
    bool working = true;
    bool weekend = false; // its weekday was not a working weekday at creation
    int from = 540;
    int to = 1020;
    QString name;

    // A holiday: a non-working day whose weekday is a working weekday.
    bool isHoliday() const { return !working && !weekend; }
};

// One weekday of the pattern a year's calendar is created from.
struct WeekdayHours
{
    bool working = false;
    int from = 540;
    int to = 1020;
};

// Monday (0) to Sunday (6); Monday to Friday working 09:00-17:00 at first.
using WeekPattern = std::array<WeekdayHours, 7>;
WeekPattern defaultWeekPattern();

// The calendar of working days, holidays and working hours (Kalendar) and
// the list of the year's holidays (Praznici).  Pricing reads the calendar
// for every call: every write here counts from the next priced call.
// Throws db::DbError.
class Calendar final
{
public:
    explicit Calendar(db::Connection &conn) : m_conn(conn) {}

    // The years with calls: from the year of the oldest outgoing call (or of
    // the oldest incoming one, when incoming calls are kept and it is older)
    // up to the current year.
    QList<int> years(int currentYear, bool withIncoming);
    bool hasYear(int year);
    // The defined size of Kalendar.Naziv (0 when it has none).
    int nameWidth();

    std::optional<CalendarDay> day(const QDate &date);
    // The rows of a month by date.
    QHash<QDate, CalendarDay> month(int year, int month);
    // Stores the working flag, hours and name of a day that has a row;
    // false (and nothing stored) for a day without one.
    bool updateDay(const CalendarDay &day);

    // The pattern read back from the first seven days of the year (nullopt
    // when the year has no rows).
    std::optional<WeekPattern> pattern(int year);
    // Creates the year from the pattern, one row per day, replacing the
    // rows the year had, in one transaction.
    void createYear(int year, const WeekPattern &pattern);

    // The holidays of a year, in order.
    QList<QDate> holidays(int year);
    // Rewrites Praznici with the days given.
    void storeHolidays(const QList<QDate> &days);

private:
    db::Connection &m_conn;
};

// Numbered texts of the month names (January first) and of the weekdays
// (Monday first).
inline constexpr int MonthMessage = 504;
inline constexpr int DayMessage = 516;
// "Januar" ... "Decembar"; with interface texts their numbered texts;
// "" for another number.
QString MonthText(int month, bool interfaceTexts);
// "Ponedeljak" ... "Nedelja" for Qt's weekday 1 to 7, or their numbered
// texts; "" for another number.
QString DayText(int weekday);
// "HH:MM" of minutes after midnight.
QString clockText(int minutes);
// Minutes after midnight of an "HH:MM" text (hours × 60 + minutes; parts
// read as their leading numbers).
int clockMinutes(const QString &text);
// Minutes after midnight of a time of day typed as "HH:MM" (or "H:MM"):
// 00:00 to 23:59, and 24:00 for the end of a day (1440).  nullopt for any
// other text ("25:61", "7", "aa:bb", an empty field).
std::optional<int> clockTimeOfDay(const QString &text);

} // namespace velmora
