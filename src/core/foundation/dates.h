#pragma once

#include <QDateTime>
#include <QString>

namespace velmora {

// Date texts "dd.MM.yyyy" of the date fields, and the date-time forms used in
// storage.  None of these routines ever throws: unreadable input gives the
// empty text, the zero date (30.12.1899 00:00) or false.

// The zero date: what an unreadable date text becomes.
QDateTime zeroDate();

// "dd.MM.yyyy" -> "MM/dd/yyyy" (no validation; empty on failure).
QString TextDate_U_SQLDate(const QString &text);
// "dd.MM.yyyy" or "dd.MM.yyyy hh:mm[:ss]" -> date-time; zeroDate() on failure.
QDateTime DateFromText(const QString &text);
// True when DateFromText(text) formatted "dd.MM.yyyy" gives the text back.
bool IsValidTextDate(const QString &text);
// (year, month + months, day + days) with calendar overflow carried over,
// formatted "dd.MM.yyyy".
QString ShiftDate(const QDateTime &date, qint16 months, qint16 days);

// Stored form of a date-time: "YYYY-MM-DD HH:MM:SS".
QString toIsoText(const QDateTime &dt);
QString toIsoText(const QDate &d);
// The day alone: "YYYY-MM-DD".
QString isoDayText(const QDate &d);
// Reads the stored form (also a bare "YYYY-MM-DD"); invalid on failure.
QDateTime fromIsoText(const QString &text);
// The day and time of day of the stored form "YYYY-MM-DD HH:MM:SS" (a bare
// day is midnight), without the time zone work of a QDateTime; false when
// the text is not of that form or names no real day or time.
bool splitIsoText(QStringView text, QDate &day, QTime &time);

// Fixed date-time text of the logs: "dd.MM.yyyy HH:mm:ss".
QString logDateTime(const QDateTime &dt);

} // namespace velmora
