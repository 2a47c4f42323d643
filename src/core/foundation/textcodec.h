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

// Text of an exchange as it arrives in reads: UTF-8, or the exchange's code
// page (Windows-1250), decided line by line, so that one line in the code
// page (or a stray byte) does not garble the UTF-8 lines read with it.  A
// character cut by the end of a read waits for the rest.
class LineDecoder final
{
public:
    QString decode(const QByteArray &bytes);
    // What still waits for the rest of a character, in the code page.
    QString flush();

private:
    QByteArray m_waiting;
};

} // namespace velmora
