#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>

namespace velmora {

// Duration text of an exchange record ("01:02'03" with the default
// separators) to seconds: 0 for a blank text, -1 for a text that cannot be
// read (logged, and shown when ShowErrorBoxes or showMessage is on).  A
// sign in any part, hours above 255 and minutes or seconds above 59 make
// the text bad: such a call is never priced.
int TrajanjeRazgovoraSec(QStringView duration, bool showMessage, QChar sep1, QChar sep2);

// Leading decimal number of a text like Val(): blanks skipped, optional
// sign, digits with one decimal point; 0 when there is none.
double leadingValue(QStringView text);

// Hours, minutes and seconds of a duration text read without any format
// check (the package pricing and the start-minute rule use this reading).
struct LenientDuration
{
    double hours = 0;
    double minutes = 0;
    double seconds = 0;
};
LenientDuration lenientDuration(QStringView duration, QChar sep1, QChar sep2);

// hours * 60 + minutes of an "HH:MM" text, rounded to an integer.
int minuteOfDay(QStringView time);

// Saturday or Sunday.
bool JeVikend(const QDate &date);

// The stored form of a day ("YYYY-MM-DD 00:00:00"); empty for an invalid
// date.
QString SistemDate_U_SQLDate(const QDate &date);

} // namespace velmora
