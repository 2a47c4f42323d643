/*
 * Reads dates and times printed by the exchange and formats dates, using a picture whose y, M and
 * d runs mark where each part stands. DateFromPBX first checks the text against the picture's
 * shape and separator, then splitParts cuts out the three parts, dateSerial builds the date, and a
 * date that rolled over is rejected. DateFromCustomFormat skips the shape and rollover checks and
 * returns kZeroDate on failure. A picture missing a letter throws inside partUnder, and both
 * readers catch and report it. TimeFromPBX turns clock texts, including AM/PM ones, into "hh:mm".
 */
#include "datereaders.h"

#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "recordlayout.h"

#include <stdexcept>

namespace velmora {

namespace {

// Returned by DateFromCustomFormat for every text it cannot read.
const QDate kZeroDate(1899, 12, 30);

// The text under the run of `letter` that begins at its first occurrence in
// the picture; throws when the picture has no such letter.
QString partUnder(const QString &text, const QString &format, QChar letter)
{
    const qsizetype start = format.indexOf(letter);
    if (start < 0)
        throw std::runtime_error(
            QStringLiteral("Format datuma \"%1\" nema oznaku \"%2\"").arg(format, QString(letter)).toStdString());
    qsizetype end = start;
    while (end < format.size() && format[end] == letter)
        ++end;
    // Only the first run counts; a later run of the same letter is ignored. For example,
    // "25/03/24" under "dd/MM/yy" with M gives start 3, end 5, and so "03".
    return text.mid(start, end - start);
}

struct DateParts
{
    QString year, month, day;
};

DateParts splitParts(const QString &text, const QString &format)
{
    return {partUnder(text, format, u'y'), partUnder(text, format, u'M'), partUnder(text, format, u'd')};
}

} // namespace

// Surrounding blanks are trimmed first, so " 5" passes. Empty or blank text fails, and only ASCII
// 0 to 9 are accepted.
bool isDigitsOnly(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QDate dateSerial(int year, int month, int day, int yearDigits)
{
    // Two-digit years pivot at 30: 24 becomes 2024 and 95 becomes 1995. A year written with more
    // digits, such as "0024", is kept as is.
    if (yearDigits <= 2 && year >= 0 && year < 100)
        year += year < 30 ? 2000 : 1900;
    // Adding months and days to 1 January lets an out-of-range part roll over instead of failing:
    // month 13 becomes January of the next year, and day 31 of month 2 moves into month 3.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

bool DateFromPBX(const QString &text, QDate &date, const RecordLayout &l)
{
    return DateFromPBX(text, date, l.DateFormat, l.DateSeparator);
}

bool DateFromPBX(const QString &text, QDate &date, const QString &format, const QString &separator)
{
    try {
        // The text must be exactly as long as the picture and contain the separator at least once.
        if (text.size() != format.size() || separator.isEmpty() || !text.contains(separator))
            return false;
        // Between the parts stands a separator, nothing else ("01/02x02").
        for (qsizetype i = 0; i < format.size(); ++i) {
            // Each position outside a y, M or d run must repeat the picture's character or be one
            // of the separator's characters.
            const QChar f = format.at(i);
            if (f != u'y' && f != u'M' && f != u'd' && text.at(i) != f && !separator.contains(text.at(i)))
                return false;
        }
        const DateParts p = splitParts(text, format);
        if (!isDigitsOnly(p.year) || !isDigitsOnly(p.month) || !isDigitsOnly(p.day))
            return false;
        const int year = p.year.trimmed().toInt();
        // Only years of more than two digits are range-checked; two-digit years always go through
        // the pivot.
        if (p.year.size() > 2 && (year < 1900 || year > 2100))
            return false;
        const int month = p.month.trimmed().toInt();
        const int day = p.day.trimmed().toInt();
        date = dateSerial(year, month, day, int(p.year.size()));
        // A rolled-over date is rejected: day 31 of month 2 lands in month 3, so the month test
        // fails. `date` is written even when false is returned.
        return date.isValid() && date.month() == month && date.day() == day;
    } catch (const std::exception &e) {
        // The throw from partUnder, for a picture lacking y, M or d, is reported here and read as
        // false.
        ReportErrorLabel(QStringLiteral("Function DateFromPBX "), 5, QString::fromStdString(e.what()));
        return false;
    }
}

QDate DateFromCustomFormat(const QString &text, const QString &format)
{
    try {
        // No length, separator or rollover check here, so day 31 of month 2 comes back as a day in
        // month 3.
        const DateParts p = splitParts(text, format);
        if (!isDigitsOnly(p.year) || !isDigitsOnly(p.month) || !isDigitsOnly(p.day))
            return kZeroDate;
        const QDate d = dateSerial(p.year.trimmed().toInt(), p.month.trimmed().toInt(), p.day.trimmed().toInt(),
                                   int(p.year.size()));
        return d.isValid() ? d : kZeroDate;
    } catch (const std::exception &e) {
        ReportErrorLabel(QStringLiteral("Function DateFromCustomFormat "), 5, QString::fromStdString(e.what()));
        return kZeroDate;
    }
}

QString formatPictureDate(const QDate &date, const QString &format)
{
    QString out = format;
    // A yyyy run takes the full year padded to four digits; otherwise yy takes the last two
    // digits, so a year ending in 7 gives "07". Single-letter runs are left in the text unchanged.
    if (out.contains(QLatin1String("yyyy")))
        out.replace(QLatin1String("yyyy"), QString::number(date.year()).rightJustified(4, u'0'));
    else
        out.replace(QLatin1String("yy"), QString::number(date.year() % 100).rightJustified(2, u'0'));
    out.replace(QLatin1String("MM"), QString::number(date.month()).rightJustified(2, u'0'));
    out.replace(QLatin1String("dd"), QString::number(date.day()).rightJustified(2, u'0'));
    return out;
}

QString TimeFromPBX(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    // A text without ":" or with non-numeric parts is no time at all; it
    // takes the same "01:01" as an impossible one instead of passing through.
    bool readable = colon > 0;
    int hours = 0;
    int minutes = 0;
    if (readable) {
        const QString h = t.left(colon);
        // Only the two characters after the colon are taken, so a trailing " PM" is ignored here.
        // "9:5" has a one-character minute part and falls to "01:01".
        const QString m = t.mid(colon + 1, 2);
        bool hoursOk = false;
        bool minutesOk = false;
        // Digits past the range of int read as 0 without the flag.
        hours = h.trimmed().toInt(&hoursOk);
        minutes = m.trimmed().toInt(&minutesOk);
        readable = isDigitsOnly(h) && m.size() == 2 && isDigitsOnly(m) && hoursOk && minutesOk;
    }
    // Any "M" in the text switches to the 12-hour range; the conversion below then needs a
    // trailing "PM" or "AM". "1:05 PM" becomes "13:05" and "12:30 AM" becomes "00:30".
    const bool ampm = t.contains(u'M');
    if (!readable || (ampm && hours > 12) || (!ampm && hours > 23) || minutes > 59) {
        // The message is shown only when error boxes are on; "01:01" is returned either way.
        if (runContext().ShowErrorBoxes)
            ShowMessage(MessageOr(103, QStringLiteral("Vreme razgovora: ")) + t + QStringLiteral(" ???"),
                        programName());
        return QStringLiteral("01:01");
    }
    // Built from the numbers, not the texts: "012", "1 " or " 5" are
    // readable parts but no "hh:mm".
    if (t.endsWith(QLatin1String("PM")) && hours != 12)
        hours += 12;
    else if (t.endsWith(QLatin1String("AM")) && hours == 12)
        hours = 0;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0'));
}

// Unlike TimeFromPBX, the whole text after the colon must be digits, so "12:30 PM" fails, while 24
// hours and 60 minutes still pass.
bool IsClockTime(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    const QString h = text.left(colon);
    const QString m = text.mid(colon + 1);
    if (!isDigitsOnly(h) || !isDigitsOnly(m))
        return false;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = h.trimmed().toInt(&hoursOk);
    const int minutes = m.trimmed().toInt(&minutesOk);
    return hoursOk && minutesOk && hours <= 24 && minutes <= 60;
}

// A text that does not parse gives 0. With a comma separator "1,5" reads as 1.5; otherwise it
// fails and gives 0.
float TextToSingle(const QString &text)
{
    QString t = text.trimmed();
    // Under a comma locale the exchange's "," is a decimal point as well.
    if (runContext().DecimalSeparator == QLatin1String(","))
        t.replace(u',', u'.');
    bool ok = false;
    const float v = t.toFloat(&ok);
    return ok ? v : 0.0f;
}

} // namespace velmora
