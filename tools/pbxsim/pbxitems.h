#pragma once

#include <QByteArray>
#include <QList>

// What pbxsim plays: items cut from a capture file, or synthetic ones.
namespace pbxsim {

// Width of a synthetic record line, without its CR LF.
inline constexpr int LineWidth = 80;

// The lines of a record file, each with its own line end.
QList<QByteArray> lineItems(const QByteArray &text);
// The event blocks of a manager-interface capture, each with its empty
// line; the greeting and FullyBooted are left out (the simulator sends them).
QList<QByteArray> eventItems(const QByteArray &text);

// Record n of a synthetic PANASONIC stream in the demo layout: date 1-8
// "MM/dd/yy", time 10-16 "hh:mmAM", extension 19-21 (100 to 149), CO line
// 24-25, dialled number 27-51, duration 58-65 "hh:mm'ss"; LineWidth
// characters and CR LF.  Every dialled number is unique so that a receiver
// can prove each record was booked exactly once.
QByteArray generatedLine(qint64 n);
// Cdr event n with a unique destination and UniqueID.
QByteArray generatedEvent(qint64 n);

} // namespace pbxsim
