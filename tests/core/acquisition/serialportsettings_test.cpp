/*
 * Checks the helpers that turn settings text into serial-link values. parse splits
 * "baud,parity,data,stop" into QSerialPort values, and gives no value at all for bad text.
 * resolveSerialPortName maps a port setting onto a device name, using the listed ports only when
 * the setting is a number. sortedPortNames puts listed ports in natural order.
 */
#include "core/acquisition/serialportsettings.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SerialPortSettings, ParsesTheSettingsText)
{
    struct Case
    {
        const char *text;
        qint32 baud;
        QSerialPort::Parity parity;
        QSerialPort::DataBits data;
        QSerialPort::StopBits stop;
    };
    // Parity letters are read in either case, spaces around fields are trimmed, and "1.5" selects
    // OneAndHalfStop.
    const Case cases[] = {
        {"9600,n,8,1", 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"1200,E,7,2", 1200, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
        {" 4800 , o , 7 , 1.5 ", 4800, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::OneAndHalfStop},
        {"19200,m,8,1", 19200, QSerialPort::MarkParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"2400,s,5,1", 2400, QSerialPort::SpaceParity, QSerialPort::Data5, QSerialPort::OneStop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = SerialPortSettings::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->baudRate, c.baud);
        EXPECT_EQ(parsed->parity, c.parity);
        EXPECT_EQ(parsed->dataBits, c.data);
        EXPECT_EQ(parsed->stopBits, c.stop);
    }
    // Rejected inputs: empty text, fewer or more than four fields, an unknown parity letter, a
    // non-numeric or negative baud, 9 data bits and 3 stop bits.
    for (const char *bad : {"", "9600", "9600,n,8", "9600,x,8,1", "fast,n,8,1", "9600,n,9,1", "9600,n,8,3", "-1,n,8,1",
                            "9600,n,8,1,1"})
        EXPECT_FALSE(SerialPortSettings::parse(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(SerialPortSettings, PortSettingNamesTheDevice)
{
    const QStringList listed{QStringLiteral("ttyS0"), QStringLiteral("ttyS1"), QStringLiteral("ttyUSB0")};
    struct Case
    {
        const char *setting;
        QStringList listed;
        const char *expected;
    };
    // Elsewhere a number picks the listed port counting from 1, while on Windows it picks COM with
    // that number ("12" gives COM12, listed second). A number with no match falls back to the
    // first listed port, and an empty list gives an empty name. Any other text is used as the
    // device name unchanged.
    const Case cases[] = {
#ifdef Q_OS_WIN
        {"2", {QStringLiteral("COM1"), QStringLiteral("COM2")}, "COM2"},
        {"12", {QStringLiteral("COM1"), QStringLiteral("COM12")}, "COM12"},
        {"7", {QStringLiteral("COM1"), QStringLiteral("COM2")}, "COM1"},
#else
        {"2", listed, "ttyS1"},
        {"3", listed, "ttyUSB0"},
        {"9", listed, "ttyS0"}, // no such one: the first listed port
        {" 1 ", listed, "ttyS0"},
#endif
        {"2", {}, ""},
        {"ttyUSB1", listed, "ttyUSB1"},         // a name opens its device even when not listed
        {"/dev/pts/7", listed, "/dev/pts/7"},   // pseudo-terminals are never listed
        {"/dev/pts/7", {}, "/dev/pts/7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(resolveSerialPortName(QString::fromLatin1(c.setting), c.listed), QString::fromLatin1(c.expected));
    }
}

TEST(SerialPortSettings, ListedPortsComeInNaturalOrder)
{
    // Digit runs compare as numbers, so ttyS2 precedes ttyS10 and COM3 precedes COM12, while the
    // prefixes sort alphabetically.
    EXPECT_EQ(sortedPortNames({"ttyS10", "ttyUSB0", "ttyS2", "COM12", "COM3", "ttyACM0", "ttyS1"}),
              QStringList({"COM3", "COM12", "ttyACM0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB0"}));
}

} // namespace
} // namespace velmora
