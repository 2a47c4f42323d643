/*
 * Reads and writes the working-day calendar in Kalendar and the holiday list in Praznici, and
 * formats month, weekday and clock texts. Every lookup matches a day as a text range from its date
 * to the next day's, so stored dates with or without a time are found. A year is created from a
 * weekday pattern, and pattern() reads that pattern back from the year's first week. Writes to
 * Kalendar drop the tariff cache so pricing sees them.
 */
#include "core/tariff/calendar.h"

#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/tariff/tariffcache.h"

#include <QLocale>

namespace velmora {

namespace {

// Days are matched as a range of the stored text, so a day stored with a
// time of day and one stored without it are both found.
QString dayText(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

// NULL flags read as false and NULL times as 0.
CalendarDay readDay(const db::Statement &st)
{
    // Columns: Datum, RadniDan, Vikend, VremeOd, VremeDo, Naziv.
    CalendarDay d;
    d.date = fromIsoText(st.text(0)).date();
    d.working = !st.isNull(1) && st.truth(1);
    d.weekend = !st.isNull(2) && st.truth(2);
    d.from = st.isNull(3) ? 0 : int(st.integer(3));
    d.to = st.isNull(4) ? 0 : int(st.integer(4));
    d.name = st.text(5);
    return d;
}

const QString DayColumns = QStringLiteral("SELECT Datum, RadniDan, Vikend, VremeOd, VremeDo, Naziv FROM Kalendar ");

// Year of the earliest Datum in the table; 0 when no row has a date or its text does not parse.
int oldestYear(db::Connection &conn, const QString &table)
{
    db::Statement st =
        conn.prepare(QStringLiteral("SELECT Datum FROM %1 WHERE Datum IS NOT NULL ORDER BY Datum LIMIT 1").arg(table));
    if (!st.next())
        return 0;
    const QDateTime dt = fromIsoText(st.text(0));
    return dt.isValid() ? dt.date().year() : 0;
}

} // namespace

// Slots 0-4 are Monday to Friday. Hours keep the WeekdayHours defaults 540 and 1020, which are
// 09:00 and 17:00.
WeekPattern defaultWeekPattern()
{
    WeekPattern p;
    for (int w = 0; w < 5; ++w)
        p[std::size_t(w)].working = true;
    return p;
}

QList<int> Calendar::years(int currentYear, bool withIncoming)
{
    int first = oldestYear(m_conn, QStringLiteral("Log"));
    if (first == 0)
        first = currentYear;
    if (withIncoming) {
        const int incoming = oldestYear(m_conn, QStringLiteral("Incoming"));
        if (incoming != 0 && incoming < first)
            first = incoming;
    }
    QList<int> years;
    for (int y = first; y <= currentYear; ++y)
        years.append(y);
    // When the oldest call is after currentYear, the loop adds nothing.
    if (years.isEmpty())
        years.append(currentYear); // calls dated after today
    return years;
}

bool Calendar::hasYear(int year)
{
    db::Statement st = m_conn.prepare(QStringLiteral("SELECT 1 FROM Kalendar WHERE Datum >= ? AND Datum < ? LIMIT 1"));
    st.bind(1, dayText(QDate(year, 1, 1))).bind(2, dayText(QDate(year + 1, 1, 1)));
    return st.next();
}

int Calendar::nameWidth()
{
    return m_conn.declaredWidth(QStringLiteral("Kalendar"), QStringLiteral("Naziv"));
}

std::optional<CalendarDay> Calendar::day(const QDate &date)
{
    // With several rows for one day, the one with the lowest ID is used.
    db::Statement st =
        m_conn.prepare(DayColumns + QStringLiteral("WHERE Datum >= ? AND Datum < ? ORDER BY ID LIMIT 1"));
    st.bind(1, dayText(date)).bind(2, dayText(date.addDays(1)));
    if (!st.next())
        return std::nullopt;
    return readDay(st);
}

QHash<QDate, CalendarDay> Calendar::month(int year, int month)
{
    const QDate first(year, month, 1);
    db::Statement st = m_conn.prepare(DayColumns + QStringLiteral("WHERE Datum >= ? AND Datum < ? ORDER BY ID"));
    st.bind(1, dayText(first)).bind(2, dayText(first.addMonths(1)));
    QHash<QDate, CalendarDay> days;
    while (st.next()) {
        const CalendarDay d = readDay(st);
        // Same rule as day(): the first row by ID wins for a date.
        if (d.date.isValid() && !days.contains(d.date))
            days.insert(d.date, d);
    }
    return days;
}

bool Calendar::updateDay(const CalendarDay &day)
{
    db::Statement st = m_conn.prepare(QStringLiteral(
        "UPDATE Kalendar SET RadniDan = ?, VremeOd = ?, VremeDo = ?, Naziv = ? WHERE Datum >= ? AND Datum < ?"));
    st.bindBool(1, day.working).bind(2, day.from).bind(3, day.to).bind(4, day.name);
    st.bind(5, dayText(day.date)).bind(6, dayText(day.date.addDays(1)));
    const bool changed = st.run() > 0;
    // The cache is dropped only when a row actually changed.
    if (changed)
        TariffCache::invalidate();
    return changed;
}

std::optional<WeekPattern> Calendar::pattern(int year)
{
    db::Statement st =
        m_conn.prepare(DayColumns + QStringLiteral("WHERE Datum >= ? AND Datum < ? ORDER BY Datum LIMIT 7"));
    st.bind(1, dayText(QDate(year, 1, 1))).bind(2, dayText(QDate(year + 1, 1, 1)));
    WeekPattern p = defaultWeekPattern();
    bool any = false;
    while (st.next()) {
        const CalendarDay d = readDay(st);
        if (!d.date.isValid())
            continue;
        WeekdayHours &w = p[std::size_t(d.date.dayOfWeek() - 1)];
        // Working comes from Vikend, not RadniDan, so a holiday in the first week still reads as
        // its weekday's setting at creation.
        w.working = !d.weekend;
        w.from = d.from;
        w.to = d.to;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return p;
}

void Calendar::createYear(int year, const WeekPattern &pattern)
{
    db::Transaction t(m_conn);
    // The year's old rows are deleted first, so the year ends with exactly one row per day.
    db::Statement drop = m_conn.prepare(QStringLiteral("DELETE FROM Kalendar WHERE Datum >= ? AND Datum < ?"));
    drop.bind(1, dayText(QDate(year, 1, 1))).bind(2, dayText(QDate(year + 1, 1, 1)));
    drop.run();
    db::Statement insert = m_conn.prepare(
        QStringLiteral("INSERT INTO Kalendar (VremeOd, VremeDo, Vikend, RadniDan, Datum) VALUES (?, ?, ?, ?, ?)"));
    // The loop runs until the year changes, giving 365 or 366 inserts.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        const WeekdayHours &w = pattern[std::size_t(d.dayOfWeek() - 1)];
        insert.reset();
        insert.bind(1, w.from).bind(2, w.to).bindBool(3, !w.working).bindBool(4, w.working).bind(5, toIsoText(d));
        insert.run();
    }
    // The cache is dropped only after the commit; if a step throws, it is not dropped.
    t.commit();
    TariffCache::invalidate();
}

QList<QDate> Calendar::holidays(int year)
{
    db::Statement st = m_conn.prepare(QStringLiteral(
        "SELECT Datum FROM Kalendar WHERE RadniDan = 0 AND Vikend = 0 AND Datum >= ? AND Datum < ? ORDER BY Datum"));
    st.bind(1, dayText(QDate(year, 1, 1))).bind(2, dayText(QDate(year + 1, 1, 1)));
    QList<QDate> days;
    while (st.next()) {
        const QDate d = fromIsoText(st.text(0)).date();
        // Rows are sorted, so a repeated date sits next to its twin and is added once.
        if (d.isValid() && (days.isEmpty() || days.last() != d))
            days.append(d);
    }
    return days;
}

void Calendar::storeHolidays(const QList<QDate> &days)
{
    db::Transaction t(m_conn);
    // Praznici is rewritten whole, not merged.
    m_conn.exec(QStringLiteral("DELETE FROM Praznici"));
    db::Statement insert = m_conn.prepare(QStringLiteral("INSERT INTO Praznici (Datum, Naziv) VALUES (?, ?)"));
    for (const QDate &d : days) {
        insert.reset();
        insert.bind(1, toIsoText(d)).bind(2, QStringLiteral("praynik"));
        insert.run();
    }
    t.commit();
}

QString MonthText(int month, bool interfaceTexts)
{
    static const char *const Names[] = {"Januar", "Februar", "Mart",      "April",   "Maj",      "Juni",
                                        "Juli",   "Avgust",  "Septembar", "Oktobar", "Novembar", "Decembar"};
    if (month < 1 || month > 12)
        return QString();
    const QString builtIn = QString::fromLatin1(Names[month - 1]);
    // Month 3 takes numbered text 506.
    return interfaceTexts ? MessageOr(static_cast<qint16>(MonthMessage + month - 1), builtIn) : builtIn;
}

QString DayText(int weekday)
{
    static const char *const Names[] = {"Ponedeljak", "Utorak", "Sreda", "Četvrtak", "Petak", "Subota", "Nedelja"};
    if (weekday < 1 || weekday > 7)
        return QString();
    // Sunday (7) takes numbered text 522.
    return MessageOr(static_cast<qint16>(DayMessage + weekday - 1), QString::fromUtf8(Names[weekday - 1]));
}

QString clockText(int minutes)
{
    // 545 minutes gives 09:05; 1440 minutes or more gives hours past 23.
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

int clockMinutes(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    const QString hours = colon < 0 ? text : text.left(colon);
    const QString minutes = colon < 0 ? QString() : text.mid(colon + 1);
    // Without a colon the whole text is read as hours; 9:5x gives 9 × 60 + 5 = 545.
    return int(leadingNumber(hours)) * 60 + int(leadingNumber(minutes));
}

std::optional<int> clockTimeOfDay(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    // The colon must be at index 1 or 2 and followed by exactly two characters, so 7:30 and 07:30
    // pass while 7 and 07:3 fail.
    if (colon < 1 || colon > 2 || t.size() != colon + 3)
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i != colon && !(t.at(i) >= u'0' && t.at(i) <= u'9'))
            return std::nullopt;
    }
    const int hours = t.left(colon).toInt();
    const int minutes = t.mid(colon + 1).toInt();
    // 24:00 gives 1440; 24:01 and 12:60 are rejected.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0))
        return std::nullopt;
    return hours * 60 + minutes;
}

} // namespace velmora
