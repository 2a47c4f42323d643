#include "dates.h"

namespace velmora {

QDateTime zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString TextDate_U_SQLDate(const QString &text)
{
    if (text.size() < 10)
        return QString();
    return text.mid(3, 2) + u'/' + text.left(2) + u'/' + text.right(4);
}

namespace {

bool allDigits(QStringView s)
{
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
    if (part.size() < 5)
        return QDate();
    const QStringView day = QStringView(part).left(2);
    const QStringView month = QStringView(part).mid(3, 2);
    if (!allDigits(day) || !allDigits(month) || !allDigits(yearText) || yearText.size() != 4)
        return QDate();
    return QDate(yearText.toInt(), month.toInt(), day.toInt());
}

} // namespace

QDateTime DateFromText(const QString &text)
{
    const int blank = text.indexOf(u' ');
    if (blank < 0) {
        const QDate d = datePart(text, text.right(4));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : zeroDate();
    }
    const QString datePartText = text.left(blank);
    const int secondDot = datePartText.indexOf(u'.', datePartText.indexOf(u'.') + 1);
    if (secondDot < 0)
        return zeroDate();
    const QDate d = datePart(datePartText, datePartText.mid(secondDot + 1, 4));
    if (!d.isValid())
        return zeroDate();
    const QString timeText = text.mid(blank + 1).trimmed();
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
    return dt.isValid() && dt.toString(u"dd.MM.yyyy") == text;
}

QString ShiftDate(const QDateTime &date, qint16 months, qint16 days)
{
    const QDate base = date.isValid() ? date.date() : zeroDate().date();
    // Month overflow first, then the day carried from the first of that month,
    // so day 31 of a 30-day month becomes the 1st of the next one.
    const QDate firstOfMonth = QDate(base.year(), base.month(), 1).addMonths(months);
    const QDate result = firstOfMonth.addDays(base.day() - 1 + days);
    return result.toString(u"dd.MM.yyyy");
}

QString toIsoText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(u"yyyy-MM-dd HH:mm:ss") : QString();
}

QString toIsoText(const QDate &d)
{
    return d.isValid() ? d.toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00") : QString();
}

QDateTime fromIsoText(const QString &text)
{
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
