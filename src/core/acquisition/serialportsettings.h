#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The serial settings text of the exchange link, "9600,n,8,1": bits per
// second, parity letter (n, e, o, m, s), data bits, stop bits (1, 1.5, 2).
struct SerialPortSettings
{
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // Empty when the text is not a valid settings text.
    static std::optional<SerialPortSettings> parse(const QString &text);
};

// Which device the `port` setting names.  A number picks from the listed
// ports (COMn on Windows; the n-th listed port elsewhere), falling back to
// the first listed port when there is no such one.  A device name or path
// ("ttyUSB0", "/dev/ttyUSB0", "COM3") names its device directly, listed or
// not (pseudo-terminals are never listed).  Empty when a number is given
// and nothing is listed.
QString resolveSerialPortName(const QString &portSetting, const QStringList &listedPorts);

// Port names in natural order: COM2 before COM10, ttyS2 before ttyS10.
QStringList sortedPortNames(QStringList names);

} // namespace velmora
