/*
 * Turns the exchange link's settings text into QSerialPort values and decides which device to
 * open. parse takes exactly four comma-separated fields and returns nothing as soon as one field
 * cannot be read. resolveSerialPortName maps the `port` setting to a device name. sortedPortNames
 * puts the listed ports in a stable order, so a numeric setting picks the same port on every run.
 */
#include "serialportsettings.h"

#include <algorithm>
#include <tuple>

namespace velmora {

std::optional<SerialPortSettings> SerialPortSettings::parse(const QString &text)
{
    // There must be exactly four fields, so "9600,n,8" and "9600,n,8,1,x" are both refused; spaces
    // around a field are allowed.
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    SerialPortSettings result;

    bool ok = false;
    result.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || result.baudRate <= 0)
        return std::nullopt;

    // The parity letter is case-insensitive, so "E" is read as "e".
    const QString parity = parts[1].trimmed().toLower();
    if (parity == u"n")
        result.parity = QSerialPort::NoParity;
    else if (parity == u"e")
        result.parity = QSerialPort::EvenParity;
    else if (parity == u"o")
        result.parity = QSerialPort::OddParity;
    else if (parity == u"m")
        result.parity = QSerialPort::MarkParity;
    else if (parity == u"s")
        result.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int dataBits = parts[2].trimmed().toInt(&ok);
    // The range 5..8 matches the QSerialPort::DataBits values, so the cast below always gives a
    // valid enumerator.
    if (!ok || dataBits < 5 || dataBits > 8)
        return std::nullopt;
    result.dataBits = static_cast<QSerialPort::DataBits>(dataBits);

    const QString stop = parts[3].trimmed();
    if (stop == u"1")
        result.stopBits = QSerialPort::OneStop;
    else if (stop == u"1.5")
        result.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == u"2")
        result.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return result;
}

QString resolveSerialPortName(const QString &portSetting, const QStringList &listedPorts)
{
    const QString setting = portSetting.trimmed();
    bool isNumber = false;
    // Only a whole number counts as a position; "COM3" or "/dev/ttyUSB0" is returned unchanged.
    const int number = setting.toInt(&isNumber);
    if (!isNumber)
        return setting;
#ifdef Q_OS_WIN
    const QString wanted = QStringLiteral("COM%1").arg(number);
    for (const QString &name : listedPorts) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
#else
    // Here the number is a 1-based position in the sorted list: "2" with [ttyS0, ttyUSB0] gives
    // ttyUSB0.
    if (number >= 1 && number <= listedPorts.size())
        return listedPorts.at(number - 1);
#endif
    // A number that matches no port falls back to the first listed port, or to an empty name when
    // nothing is listed.
    return listedPorts.isEmpty() ? QString() : listedPorts.first();
}

QStringList sortedPortNames(QStringList names)
{
    // The key splits off the trailing digits: "COM10" becomes ("COM", 10, "COM10"). A name without
    // digits gets 0, and the full name breaks ties such as "COM02" against "COM2".
    const auto key = [](const QString &name) {
        qsizetype digitsFrom = name.size();
        while (digitsFrom > 0 && name.at(digitsFrom - 1).isDigit())
            --digitsFrom;
        return std::make_tuple(name.left(digitsFrom), name.mid(digitsFrom).toULongLong(), name);
    };
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return key(a) < key(b); });
    return names;
}

} // namespace velmora
