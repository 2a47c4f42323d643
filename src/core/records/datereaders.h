#pragma once

#include <QDate>
#include <QString>

namespace velmora {

// Readers of the date, time and numbers printed in a record.
struct RecordLayout;

// Reads a date field by the layout's DateFormat / DateSeparator.  Returns
// the valid flag; `date` receives the built date (also when not valid).
bool DateFromPBX(const QString &text, QDate &date, const RecordLayout &layout);
// The same with an explicit picture and separator.
bool DateFromPBX(const QString &text, QDate &date, const QString &format, const QString &separator);

// Reads a date by any picture ("yy", "MM", "dd" runs) without the validity
// tests; 30.12.1899 when a part is not numeric.
QDate DateFromCustomFormat(const QString &text, const QString &format);

// Builds a date like the calendar rollover of the exchange's clock: month 13
// is January of the next year, day 31 of February runs into March.  A year of
// one or two digits (yearDigits <= 2) is read 00-29 -> 2000-2029, 30-99 ->
// 1930-1999.
QDate dateSerial(int year, int month, int day, int yearDigits);

// Today's (or the given) date written in a picture, separators literal.
QString formatPictureDate(const QDate &date, const QString &format);

// A record's time text as "hh:mm", 24 hours; an impossible time becomes
// "01:01" (with a message when error boxes are on).
QString TimeFromPBX(const QString &text);

// True for "h:m" with numeric parts, hours <= 24 and minutes <= 60.
bool IsClockTime(const QString &text);

// Single-precision number of a text; "." is the decimal point whatever the
// system's decimal separator.  Text that is not a number gives 0.
float TextToSingle(const QString &text);

// True when the text (trimmed) is a non-empty run of digits.
bool isDigitsOnly(const QString &text);

} // namespace velmora
