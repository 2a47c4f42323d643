#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Windows-1250, the code page of files written by existing Windows
// installations.  Bytes the code page leaves undefined map to the control
// characters of the same value, so every byte sequence round-trips.
QString decodeWindows1250(const QByteArray &bytes);
// Characters outside the code page become '?'.
QByteArray encodeWindows1250(const QString &text);

// True when the bytes are valid UTF-8.
bool isValidUtf8(const QByteArray &bytes);

} // namespace velmora
