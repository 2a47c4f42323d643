#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace velmora {

// The address check of the data port dialog: true for "localhost" and
// "loopback"; otherwise four parts split at ".", each a number from 1 to
// 254 ("192.168.0.10" fails: a part 0 or 255 names no single host).
bool IspravnaAdresa(const QString &text);

// The serial page's lists and how they map to the settings texts.
namespace dataport {
QStringList baudRates();
QStringList dataBits();
QStringList parities();
QStringList stopBits();
QStringList newLines();
QStringList readPeriods();

// The parts of "9600,n,8,1" as the lists show them: the parity entry whose
// first letter equals the stored letter (same case), else "None".
struct SerialLine
{
    QString baudRate = QStringLiteral("9600");
    QString parity = QStringLiteral("None");
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
};
SerialLine splitSettings(const QString &settingsText);
// baud + "," + first letter of the parity entry + "," + data bits + "," + stop bits.
QString joinSettings(const SerialLine &line);

// "CR LF", "CR" or "LF CR" for a record terminator, and back (anything
// else is CR).
QString newLineName(const QString &terminator);
QString terminatorFor(const QString &name);

// True when the port text names a port to open: one of the listed ports,
// a number the listed ports resolve, or a device file that exists (a
// pseudo-terminal is never listed).
bool portExists(const QString &portText, const QStringList &listedPorts);

// The values the network page writes for one connection.
struct NetworkTarget
{
    QString host;
    QString port;
};

// What "Ok" wrote; each writer writes a key only when its value changed.
enum class Written { Nothing, Changed, Cleared };

// The reading period: written when the text is a number that differs from
// the stored one (default "1"); the new period in seconds, or 0.
double writeReadPeriod(const QString &text);
// `port` and `settings` when either changed, and `NewLine`.
Written writeSerial(const QString &port, const SerialLine &line, const QString &newLine);
// Connection 1 (the record socket): written only with a valid address
// that differs from HostAddress/TCPPort; TCP_Login follows the box
// whenever the address is valid.
Written writeConnection1(const NetworkTarget &target, bool login);
// Connection 2: an invalid address clears HostAddress2.
Written writeConnection2(const NetworkTarget &target);
} // namespace dataport

// The connection test of the data port dialog ("Probaj Konekciju sa
// Telefonskom centralom"), all of it driven by events so the dialog never
// waits:
//   - client: connects to the exchange's address and port, looks every tick
//     (2.5 s) and tries again up to five times;
//   - listening ("Server"): listens on the port and the port + 1 and says
//     when the exchange connects; what it sends is appended to
//     "LogCentralaSad.txt" / "LogCentralaSad1.txt" in the application folder;
//   - serial: opens the port with the chosen line settings and waits a
//     while for the exchange's text.
class ConnectionTest final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionTest)

public:
    enum class Tone { Neutral, Good, Bad };
    struct Timing
    {
        int tickMs = 2500;
        int tries = 5;
    };

    explicit ConnectionTest(QObject *parent = nullptr);
    ~ConnectionTest() override;

    void setTiming(const Timing &timing) { m_timing = timing; }

    void startClient(const QString &host, quint16 port);
    // False when a port cannot be listened on (the text says why).
    bool startListening(quint16 port);
    void startSerial(const QString &portName, const QString &settingsText);
    void stop();
    bool running() const;
    QString text() const { return m_text; }
    Tone tone() const { return m_tone; }

signals:
    // Label10's text and colour.
    void status(const QString &text, velmora::ConnectionTest::Tone tone);
    // The test has its answer: true when the exchange was reached.
    void finished(bool reached);

private:
    void show(const QString &text, Tone tone);
    void tick();
    void serialTick();
    void accept(QTcpServer &server, const QString &name, const QString &logFile);
    void finish(bool reached);

    Timing m_timing;
    QTcpSocket m_sockTest;
    QTcpServer m_listen;
    QTcpServer m_listen1;
    QSerialPort m_serial;
    QTimer m_timer;
    QString m_host;
    quint16 m_port = 0;
    int m_count = 0;
    bool m_serialMode = false;
    QString m_text;
    Tone m_tone = Tone::Neutral;
};

} // namespace velmora
