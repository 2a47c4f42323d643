/*
 * Reads the duration and time-of-day texts of exchange records, plus small date helpers used in
 * pricing. TrajanjeRazgovoraSec checks the text strictly, logging each rejection, and shows it
 * when asked, through reportBadDuration. lenientDuration and minuteOfDay only read leading
 * numbers. parseNumber is the strict reader of one part, and toByte limits each part to 0..255
 * after rounding.
 */
#include "duration.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A decimal number, optionally signed and surrounded by blanks, with "." or
// the locale's decimal separator.
bool parseNumber(QStringView text, double *value)
{
    const QStringView t = text.trimmed();
    // The locale separator is the run context's first character, or '.' when it is empty; both '.'
    // and that character are accepted.
    const QChar localeSep = runContext().DecimalSeparator.isEmpty() ? QChar(u'.') : runContext().DecimalSeparator.at(0);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    double whole = 0;
    double frac = 0;
    double scale = 1;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (point) {
                scale /= 10;
                frac += (c.unicode() - u'0') * scale;
            } else {
                whole = whole * 10 + (c.unicode() - u'0');
            }
        } else if (!point && (c == u'.' || c == localeSep)) {
            point = true;
        } else {
            return false;
        }
    }
    // A sign or separator alone, such as - or ., is not a number, while 12. reads as 12.
    if (digits == 0)
        return false;
    *value = negative ? -(whole + frac) : whole + frac;
    return true;
}

struct DurationFault
{
    int number = 0;
    QString description;
};

void reportBadDuration(QStringView duration, bool showMessage, const DurationFault &fault)
{
    const QString text = duration.toString();
    const QString detail = QString::number(fault.number) + fault.description;
    UpisiGresku(QStringLiteral("Function TrajanjeRazgovoraSec ") + QStringLiteral("Proverite Format Za Vreme") + CRLF +
                    QStringLiteral("Dobijeni string: >") + text + u'<',
                detail);
    // Showing a box needs an error sink; without one the fault is only logged.
    if ((runContext().ShowErrorBoxes || showMessage) && errorSink()) {
        const QString box = MessageOr(200, QStringLiteral("Proverite Format Za Vreme")) + CRLF +
                            MessageOr(201, QStringLiteral("Dobijeni string")) + QStringLiteral(": >") + text + u'<' +
                            CRLF + detail;
        errorSink()->showMessage(QStringLiteral("Velmora"), box);
    }
}

bool hasSign(QStringView part)
{
    return part.contains(u'-') || part.contains(u'+');
}

// Unsigned 8-bit conversion: halves to even, 0..255.
bool toByte(double value, int *out)
{
    // nearbyint rounds halves to even under the default rounding mode: 2.5 gives 2, and 255.5
    // gives 256, which is refused.
    const double r = std::nearbyint(value);
    if (r < 0 || r > 255)
        return false;
    *out = int(r);
    return true;
}

} // namespace

int TrajanjeRazgovoraSec(QStringView duration, bool showMessage, QChar sep1, QChar sep2)
{
    if (duration.trimmed().isEmpty())
        return 0;
    const qsizetype p1 = duration.indexOf(sep1);
    const qsizetype p2 = duration.lastIndexOf(sep2);
    // The first sep1 must come before the last sep2: 01:02'03 with ':' and ''' splits into 01, 02
    // and 03.
    if (p1 < 0 || p2 < 0 || p2 <= p1) {
        reportBadDuration(duration, showMessage, {5, QStringLiteral("Invalid procedure call or argument")});
        return -1;
    }
    const QStringView hoursText = duration.left(p1);
    const QStringView minutesText = duration.mid(p1 + 1, p2 - p1 - 1);
    QStringView secondsText = duration.mid(p2 + 1);
    double seconds = 0;
    // A seconds text that does not parse and is longer than two characters is cut to its first
    // two, so 03s reads as 03. Shorter texts are left whole and checked below.
    if (!parseNumber(secondsText, &seconds) && secondsText.size() > 2) {
        secondsText = secondsText.left(2);
    }
    // An exchange never writes a signed part: "-0:05'00" was read as a
    // five-minute call.
    if (hasSign(hoursText) || hasSign(minutesText) || hasSign(secondsText)) {
        // An empty fault is logged with the number 0 and no description.
        reportBadDuration(duration, showMessage, {});
        return -1;
    }
    if (!parseNumber(secondsText, &seconds)) {
        reportBadDuration(duration, showMessage, {});
        return -1;
    }
    double hours = 0;
    double minutes = 0;
    if (!parseNumber(hoursText, &hours) || !parseNumber(minutesText, &minutes)) {
        reportBadDuration(duration, showMessage, {13, QStringLiteral("Type mismatch")});
        return -1;
    }
    int h = 0, m = 0, s = 0;
    if (!toByte(hours, &h) || !toByte(minutes, &m) || !toByte(seconds, &s)) {
        reportBadDuration(duration, showMessage, {6, QStringLiteral("Overflow")});
        return -1;
    }
    // Minutes or seconds past 59 mean a garbled record ("99:99'99" was
    // priced as a call of 29 hours), not a long call.
    if (m >= 60 || s >= 60) {
        reportBadDuration(duration, showMessage, {});
        return -1;
    }
    // 01:02'03 gives 3600 + 120 + 3 = 3723. Fractional parts are rounded first, so seconds of 59.6
    // become 60 and are rejected above.
    return h * 3600 + m * 60 + s;
}

double leadingValue(QStringView text)
{
    return leadingNumber(text);
}

LenientDuration lenientDuration(QStringView duration, QChar sep1, QChar sep2)
{
    LenientDuration d;
    // Hours stay 0 without sep1. For 01:02'03 the minutes come from the two characters after the
    // first separator, 02.
    const qsizetype p1 = duration.indexOf(sep1);
    if (p1 >= 0)
        d.hours = leadingValue(duration.left(p1));
    // Without a first separator the minutes are the first two characters.
    d.minutes = leadingValue(duration.mid(p1 + 1, 2));
    // lastIndexOf returns -1 without sep2, so the seconds are then read from the whole text.
    const qsizetype p2 = duration.lastIndexOf(sep2);
    d.seconds = leadingValue(duration.mid(p2 + 1));
    return d;
}

int minuteOfDay(QStringView time)
{
    const qsizetype p = time.indexOf(u':');
    // 08:30 gives 510; without a colon the whole text counts as hours.
    const double minute =
        p < 0 ? leadingValue(time) * 60 : leadingValue(time.left(p)) * 60 + leadingValue(time.mid(p + 1));
    // A time of day from outside (an event's EndTime) may be any number: no
    // conversion past the range of int.
    return int(std::nearbyint(std::clamp(minute, -1e6, 1e6)));
}

bool JeVikend(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7, so 6 and 7 are the weekend.
    return date.dayOfWeek() >= 6;
}

QString SistemDate_U_SQLDate(const QDate &date)
{
    return toIsoText(date);
}

} // namespace velmora
