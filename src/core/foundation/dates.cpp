/*
 * Converts between the "dd.MM.yyyy" texts of the date fields, the stored form "YYYY-MM-DD
 * HH:MM:SS" and QDateTime values. Unreadable input becomes the zero date or the empty text.
 * DateFromText splits the text at its first blank, reads the day part through datePart and the
 * time through QTime, and IsValidTextDate checks that result by formatting it back. The stored
 * form is written digit by digit through putDigits and read by splitIsoText. The Qt formatters and
 * parsers are used only for years outside 1..9999 or for texts of another shape.
 */
#include "dates.h"

namespace velmora {

QDateTime zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The month is characters 4-5, the day the first two and the year the last four, so "07.03.2024"
// gives "03/07/2024". Only the length is checked.
QString TextDate_U_SQLDate(const QString &text)
{
    if (text.size() < 10)
        return QString();
    return text.mid(3, 2) + u'/' + text.left(2) + u'/' + text.right(4);
}

namespace {

bool allDigits(QStringView s)
{
    // An empty part is rejected, so a text too short to hold two digits never passes as a number.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Day = characters 1-2, month = characters 4-5, year = four characters.
QDate datePart(const QString &part, const QString &yearText)
{
    // Fewer than five characters cannot hold "dd.MM". The character between day and month is never
    // checked, so "07/03" reads like "07.03".
    if (part.size() < 5)
        return QDate();
    const QStringView day = QStringView(part).left(2);
    const QStringView month = QStringView(part).mid(3, 2);
    if (!allDigits(day) || !allDigits(month) || !allDigits(yearText) || yearText.size() != 4)
        return QDate();
    // An impossible combination such as 31.02.2024 gives an invalid QDate, which DateFromText
    // turns into the zero date.
    return QDate(yearText.toInt(), month.toInt(), day.toInt());
}

} // namespace

QDateTime DateFromText(const QString &text)
{
    const int blank = text.indexOf(u' ');
    // Without a blank the year is the text's last four characters. "7.3.2024" fails here because
    // its first two characters "7." are not digits.
    if (blank < 0) {
        const QDate d = datePart(text, text.right(4));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : zeroDate();
    }
    const QString datePartText = text.left(blank);
    // The year starts after the second dot of the part before the blank. For "07.03.2024 14:05"
    // that dot is at index 5, giving "2024". A part with a single dot gives the zero date.
    const int secondDot = datePartText.indexOf(u'.', datePartText.indexOf(u'.') + 1);
    if (secondDot < 0)
        return zeroDate();
    const QDate d = datePart(datePartText, datePartText.mid(secondDot + 1, 4));
    if (!d.isValid())
        return zeroDate();
    const QString timeText = text.mid(blank + 1).trimmed();
    // Seconds are optional, and "H" also takes a one-digit hour such as "9:05".
    QTime t = QTime::fromString(timeText, u"H:mm:ss");
    if (!t.isValid())
        t = QTime::fromString(timeText, u"H:mm");
    if (!t.isValid())
        return zeroDate();
    return QDateTime(d, t);
}

bool IsValidTextDate(const QString &text)
{
    const QDateTime dt = DateFromText(text);
    // Any text with a time part fails here, since the formatted form has none.
    return dt.isValid() && dt.toString(u"dd.MM.yyyy") == text;
}

QString ShiftDate(const QDateTime &date, qint16 months, qint16 days)
{
    // An invalid date is shifted from the zero date.
    const QDate base = date.isValid() ? date.date() : zeroDate().date();
    // Month overflow first, then the day carried from the first of that month,
    // so day 31 of a 30-day month becomes the 1st of the next one.
    const QDate firstOfMonth = QDate(base.year(), base.month(), 1).addMonths(months);
    // For 31.01.2024 shifted by one month, the first of the month is 01.02.2024. Adding 30 days
    // gives 02.03.2024.
    const QDate result = firstOfMonth.addDays(base.day() - 1 + days);
    return result.toString(u"dd.MM.yyyy");
}

namespace {

// Writes value as count decimal digits, with leading zeros.
QChar *putDigits(QChar *out, int value, int count)
{
    // Digits are filled from the right, and higher digits beyond count are dropped. Callers only
    // pass years of 1..9999 and two-digit parts.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    return out + count;
}

bool fourDigitYear(const QDate &d)
{
    // Outside 1..9999 a year does not fit four digits, so such dates take the Qt formatter.
    return d.year() >= 1 && d.year() <= 9999;
}

} // namespace

// The stored forms are written directly: every booked call and every bound
// date goes through here, and QDate::toString costs more than its insert.
QString isoDayText(const QDate &d)
{
    if (!d.isValid())
        return QString();
    if (!fourDigitYear(d))
        return d.toString(u"yyyy-MM-dd");
    // Exactly ten characters, all of them written below, so none is left uninitialised.
    QString text(10, Qt::Uninitialized);
    QChar *out = putDigits(text.data(), d.year(), 4);
    *out++ = u'-';
    out = putDigits(out, d.month(), 2);
    *out++ = u'-';
    putDigits(out, d.day(), 2);
    return text;
}

QString toIsoText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    if (!fourDigitYear(d))
        return dt.toString(u"yyyy-MM-dd HH:mm:ss");
    const QTime t = dt.time();
    QString text = isoDayText(d);
    // The ten-character day grows to nineteen, and " HH:MM:SS" is written from index 10.
    // Milliseconds are dropped.
    text.resize(19);
    QChar *out = text.data() + 10;
    *out++ = u' ';
    out = putDigits(out, t.hour(), 2);
    *out++ = u':';
    out = putDigits(out, t.minute(), 2);
    *out++ = u':';
    putDigits(out, t.second(), 2);
    return text;
}

QString toIsoText(const QDate &d)
{
    // The date-only form is stored as midnight.
    return d.isValid() ? isoDayText(d) + QStringLiteral(" 00:00:00") : QString();
}

namespace {

// The number written in text[from, from + count) in ASCII digits, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

bool splitIsoText(QStringView text, QDate &day, QTime &time)
{
    // Only "2024-03-07" (10 characters) or "2024-03-07 14:05:09" (19 characters) are taken. Any
    // other length goes to the Qt parsers in fromIsoText.
    if (text.size() != 10 && text.size() != 19)
        return false;
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int dayOfMonth = digitsAt(text, 8, 2);
    // digitsAt returns -1 for a non-digit. QDate::isValid rejects days such as 2024-02-30.
    if (year < 0 || month < 0 || dayOfMonth < 0 || !QDate::isValid(year, month, dayOfMonth))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (text.size() == 19) {
        if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
            return false;
        hour = digitsAt(text, 11, 2);
        minute = digitsAt(text, 14, 2);
        second = digitsAt(text, 17, 2);
        // A non-digit hour, minute or second arrives as -1, which QTime::isValid rejects.
        if (!QTime::isValid(hour, minute, second))
            return false;
    }
    // The outputs are written only on success, so on false the caller's day and time stay as they
    // were.
    day = QDate(year, month, dayOfMonth);
    time = QTime(hour, minute, second);
    return true;
}

QDateTime fromIsoText(const QString &text)
{
    // The stored form, read directly: the general parser costs more than a
    // booked call's insert.
    QDate day;
    QTime time;
    if (splitIsoText(text, day, time))
        return QDateTime(day, time);
    // A text refused by the fast reader is tried with the full form, then as a bare day. If both
    // fail, the result stays invalid.
    QDateTime dt = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss");
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, u"yyyy-MM-dd");
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QString logDateTime(const QDateTime &dt)
{
    return dt.toString(u"dd.MM.yyyy HH:mm:ss");
}

} // namespace velmora
