/*
 * Supplies the data port dialog's pieces: the address check, the serial page's choice lists and
 * their mapping to and from the stored settings texts, the writers that store the pages' values
 * under the startup keys, and ConnectionTest. Each writer compares a value with its stored key,
 * writes only on a change and reports the result as Written. ConnectionTest runs one probe at a
 * time (client, listening or serial): every start calls stop first, one timer drives both the
 * client and the serial probe, and those two end through finish, which emits finished.
 */
#include "core/acquisition/dataport.h"

#include "core/acquisition/serialportsettings.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/editorrows.h"
#include "core/foundation/settingkeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace velmora {

bool IspravnaAdresa(const QString &text)
{
    // The names are compared exactly, so "LOCALHOST" fails.
    if (text == u"localhost" || text == u"loopback")
        return true;
    // Empty parts are kept, so "10..0.1" still splits into four parts and fails at the empty one;
    // "10.0.1" splits into three and fails here.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (part.isEmpty() || !ok || value < 1 || value > 254)
            return false;
    }
    return true;
}

namespace dataport {

// Each list is in the order its dialog box shows it; the stored texts are these entries.
QStringList baudRates()
{
    return {QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"),
            QStringLiteral("2400"),  QStringLiteral("1200"), QStringLiteral("300")};
}
QStringList dataBits()
{
    return {QStringLiteral("8"), QStringLiteral("7")};
}
QStringList parities()
{
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
            QStringLiteral("Space")};
}
QStringList stopBits()
{
    return {QStringLiteral("1"), QStringLiteral("2")};
}
QStringList newLines()
{
    return {QStringLiteral("CR LF"), QStringLiteral("CR"), QStringLiteral("LF CR"), QStringLiteral("LF")};
}
// The leading space pads single digits to the width of "10"; writeReadPeriod trims the text before
// it stores it.
QStringList readPeriods()
{
    return {QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3"),
            QStringLiteral(" 4"), QStringLiteral(" 5"), QStringLiteral("10")};
}

// Absent or blank parts keep SerialLine's defaults. For example, "4800,E,7,2" gives 4800, Even, 7,
// 2, while "9600,n,8,1" keeps parity "None" through the default, because the match below is
// case-sensitive.
SerialLine splitSettings(const QString &settingsText)
{
    SerialLine line;
    const QStringList parts = settingsText.split(u',');
    if (parts.size() > 0 && !parts[0].trimmed().isEmpty())
        line.baudRate = parts[0].trimmed();
    if (parts.size() > 1) {
        // Only the first letter counts. The parity entries all begin with different letters, so at
        // most one entry matches.
        const QString letter = parts[1].trimmed().left(1);
        for (const QString &entry : parities()) {
            if (!letter.isEmpty() && entry.startsWith(letter, Qt::CaseSensitive))
                line.parity = entry;
        }
    }
    if (parts.size() > 2 && !parts[2].trimmed().isEmpty())
        line.dataBits = parts[2].trimmed();
    if (parts.size() > 3 && !parts[3].trimmed().isEmpty())
        line.stopBits = parts[3].trimmed();
    return line;
}

QString joinSettings(const SerialLine &line)
{
    // The inverse of splitSettings: {9600, Even, 7, 2} gives "9600,E,7,2".
    return line.baudRate + u',' + line.parity.left(1) + u',' + line.dataBits + u',' + line.stopBits;
}

// Maps "\r\n", "\n\r" and "\n" to their names; any other terminator, including an empty one, falls
// through to "CR". terminatorFor maps the four names back the same way.
QString newLineName(const QString &terminator)
{
    if (terminator == u"\r\n")
        return QStringLiteral("CR LF");
    if (terminator == u"\n\r")
        return QStringLiteral("LF CR");
    if (terminator == u"\n")
        return QStringLiteral("LF");
    return QStringLiteral("CR");
}

QString terminatorFor(const QString &name)
{
    if (name == u"CR LF")
        return QStringLiteral("\r\n");
    if (name == u"LF CR")
        return QStringLiteral("\n\r");
    if (name == u"LF")
        return QStringLiteral("\n");
    return QStringLiteral("\r");
}

bool portExists(const QString &portText, const QStringList &listedPorts)
{
    // Blank text names no port; a listed name is accepted without touching the file system.
    const QString text = portText.trimmed();
    if (text.isEmpty())
        return false;
    if (listedPorts.contains(text))
        return true;
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // A number such as "3" must be at least 1, and resolveSerialPortName must find it among the
    // listed ports.
    if (isNumber)
        return number >= 1 && !resolveSerialPortName(text, listedPorts).isEmpty();
    // Any other name is taken as a device file: "ttyUSB0" is looked up as "/dev/ttyUSB0", and
    // "/dev/pts/3" as it stands.
    const QString device = text.startsWith(u'/') ? text : QStringLiteral("/dev/") + text;
    return QFileInfo::exists(device);
}

// Returns 0 for text that is not a positive number, for a value equal to the stored one, or when
// the write fails. For example, "2" over a stored "1" writes "2" and returns 2.
double writeReadPeriod(const QString &text)
{
    const std::optional<double> seconds = fieldNumber(text);
    if (!seconds || *seconds <= 0)
        return 0;
    // With no stored period the default "1" is used, so choosing " 1" writes nothing.
    const std::optional<double> stored = fieldNumber(keys::startup::ReadPeriod.textOr(QStringLiteral("1")));
    if (stored && qFuzzyCompare(*stored, *seconds))
        return 0;
    if (!keys::startup::ReadPeriod.write(text.trimmed()))
        return 0;
    return *seconds;
}

Written writeSerial(const QString &port, const SerialLine &line, const QString &newLine)
{
    Written written = Written::Nothing;
    const QString settingsText = joinSettings(line);
    // Port and settings are written together whenever either one differs. This writer never
    // returns Cleared.
    if (port.trimmed() != keys::startup::Port.text() || settingsText != keys::startup::PortSettings.text()) {
        keys::startup::Port.write(port.trimmed());
        keys::startup::PortSettings.write(settingsText);
        written = Written::Changed;
    }
    if (newLine != keys::startup::NewLine.text()) {
        keys::startup::NewLine.write(newLine);
        written = Written::Changed;
    }
    return written;
}

Written writeConnection1(const NetworkTarget &target, bool login)
{
    // An invalid address writes nothing at all, including the login flag.
    if (!IspravnaAdresa(target.host))
        return Written::Nothing;
    Written written = Written::Nothing;
    if (target.host != keys::startup::HostAddress.text() || target.port != keys::startup::TcpPort.text()) {
        keys::startup::HostAddress.write(target.host);
        keys::startup::TcpPort.write(target.port);
        written = Written::Changed;
    }
    // The login flag is written on every call with a valid address, and it does not change the
    // returned value.
    keys::startup::TcpLogin.write(login);
    return written;
}

Written writeConnection2(const NetworkTarget &target)
{
    if (!IspravnaAdresa(target.host)) {
        // A missing host key leaves nothing to clear; an existing one, even an empty one, is
        // overwritten with empty text.
        if (keys::startup::HostAddress2.isMissing())
            return Written::Nothing;
        // Only the host key is cleared; TcpPort2 keeps its value.
        keys::startup::HostAddress2.write(QString());
        return Written::Cleared;
    }
    if (target.host == keys::startup::HostAddress2.text() && target.port == keys::startup::TcpPort2.text())
        return Written::Nothing;
    keys::startup::HostAddress2.write(target.host);
    keys::startup::TcpPort2.write(target.port);
    return Written::Changed;
}

} // namespace dataport

namespace {

// Appends to the file in the application folder; if the file cannot be opened, the bytes are
// dropped without notice.
void appendTo(const QString &fileName, const QByteArray &bytes)
{
    QFile file(AppFolder::file(fileName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

} // namespace

ConnectionTest::ConnectionTest(QObject *parent) : QObject(parent)
{
    // One timer serves both polling probes, and m_serialMode chooses which handler a tick runs.
    connect(&m_timer, &QTimer::timeout, this, [this] { m_serialMode ? serialTick() : tick(); });
    // Each listener logs to its own file, so the port's text and the port + 1's text stay apart.
    connect(&m_listen, &QTcpServer::newConnection, this,
            [this] { accept(m_listen, QStringLiteral("socktest"), QStringLiteral("LogCentralaSad.txt")); });
    connect(&m_listen1, &QTcpServer::newConnection, this,
            [this] { accept(m_listen1, QStringLiteral("socktest1"), QStringLiteral("LogCentralaSad1.txt")); });
    // The first non-empty read settles the serial probe as reached; finish closes the port, so
    // later bytes are not read.
    connect(&m_serial, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_serial.readAll();
        if (bytes.isEmpty())
            return;
        appendTo(QStringLiteral("LogCentralaSad.txt"), bytes);
        show(QStringLiteral("Sve je u redu, podaci stižu sa porta ") + m_serial.portName(), Tone::Good);
        finish(true);
    });
}

ConnectionTest::~ConnectionTest()
{
    stop();
}

bool ConnectionTest::running() const
{
    // A listening probe counts as running while either server listens, even though its timer never
    // starts.
    return m_timer.isActive() || m_listen.isListening() || m_listen1.isListening();
}

void ConnectionTest::show(const QString &text, Tone tone)
{
    m_text = text;
    m_tone = tone;
    emit status(text, tone);
}

// Closes every channel and resets the tick count without emitting finished; finish adds the
// signal.
void ConnectionTest::stop()
{
    m_timer.stop();
    m_sockTest.abort();
    m_listen.close();
    m_listen1.close();
    if (m_serial.isOpen())
        m_serial.close();
    m_count = 0;
}

void ConnectionTest::finish(bool reached)
{
    stop();
    emit finished(reached);
}

void ConnectionTest::startClient(const QString &host, quint16 port)
{
    // A probe already under way is ended before the new one starts.
    stop();
    m_serialMode = false;
    m_host = host;
    m_port = port;
    show(QStringLiteral("Pokušaću da uspostavim konekciju"), Tone::Neutral);
    m_sockTest.connectToHost(host, port);
    // The connection is checked on each tick, not on the socket's own signals.
    m_timer.start(m_timing.tickMs);
}

// With the default timing, ticks 1 to 5 (2.5 s to 12.5 s) report the try count, and tick 6, at 15
// s, takes m_count to 6 > 5 and fails; a connection is noticed at the next tick after it forms.
void ConnectionTest::tick()
{
    if (m_sockTest.state() == QAbstractSocket::ConnectedState) {
        show(QStringLiteral("Sve je u redu, Konekcija je uspostavljena"), Tone::Good);
        finish(true);
        return;
    }
    ++m_count;
    if (m_count > m_timing.tries) {
        QString text = QStringLiteral("Konekcija nije uspostavljena, Proverite parametre");
        // A known socket error adds its text; with no error and the socket still connecting, a
        // no-answer line is added instead.
        if (m_sockTest.error() != QAbstractSocket::UnknownSocketError)
            text += u'\n' + m_sockTest.errorString();
        else if (m_sockTest.state() != QAbstractSocket::UnconnectedState)
            text += QStringLiteral("\nNema odgovora");
        show(text, Tone::Bad);
        finish(false);
        return;
    }
    show(QStringLiteral("Pokušavam i dalje (") + u' ' + QString::number(m_count) + QStringLiteral(" )"), Tone::Neutral);
    // A connection still being made gets the next tick too; a refused or
    // broken one is tried again.
    if (m_sockTest.state() == QAbstractSocket::UnconnectedState) {
        m_sockTest.abort();
        m_sockTest.connectToHost(m_host, m_port);
    }
}

bool ConnectionTest::startListening(quint16 port)
{
    stop();
    m_serialMode = false;
    show(QStringLiteral("Pokušaću da uspostavim konekciju"), Tone::Neutral);
    // Listens on every interface, so the exchange can reach the test from any network.
    if (!m_listen.listen(QHostAddress::Any, port)) {
        show(QStringLiteral("Ne mogu da slušam na portu ") + QString::number(port) + u'\n' + m_listen.errorString(),
             Tone::Bad);
        return false;
    }
    if (!m_listen1.listen(QHostAddress::Any, quint16(port + 1))) {
        const QString error = m_listen1.errorString();
        // When the port + 1 cannot be listened on, the first port is closed too, so a failed start
        // leaves nothing listening.
        m_listen.close();
        show(QStringLiteral("Ne mogu da slušam na portu ") + QString::number(port + 1) + u'\n' + error, Tone::Bad);
        return false;
    }
    return true;
}

void ConnectionTest::accept(QTcpServer &server, const QString &name, const QString &logFile)
{
    // Takes every pending connection. Each peer is a child of the test and deletes itself once it
    // disconnects; its text is appended to the listener's log file.
    while (QTcpSocket *peer = server.nextPendingConnection()) {
        peer->setParent(this);
        connect(peer, &QTcpSocket::readyRead, peer, [peer, logFile] { appendTo(logFile, peer->readAll()); });
        connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        // The earlier status text is kept under the new line, so a second connection shows both
        // messages.
        show(QStringLiteral("Sve je u redu, Konekcija sa ") + name + QStringLiteral(" je uspostavljena") + u'\n' +
                 m_text,
             Tone::Good);
    }
}

void ConnectionTest::startSerial(const QString &portName, const QString &settingsText)
{
    stop();
    m_serialMode = true;
    QStringList listed;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        listed << info.portName();
    // The name is resolved against the sorted list of the ports that are present.
    const QString device = resolveSerialPortName(portName, sortedPortNames(listed));
    const auto line = SerialPortSettings::parse(settingsText);
    if (device.isEmpty() || !line) {
        show(QStringLiteral("Ne postoji odabrani port"), Tone::Bad);
        // This failure never started the timer, so finished is emitted directly.
        emit finished(false);
        return;
    }
    m_serial.setPortName(device);
    m_serial.setBaudRate(line->baudRate);
    m_serial.setParity(line->parity);
    m_serial.setDataBits(line->dataBits);
    m_serial.setStopBits(line->stopBits);
    // The port is opened read-only: the probe only waits for the exchange's text.
    if (!m_serial.open(QIODevice::ReadOnly)) {
        show(QStringLiteral("Port ") + device + QStringLiteral(" se ne može otvoriti\n") + m_serial.errorString(),
             Tone::Bad);
        emit finished(false);
        return;
    }
    show(QStringLiteral("Port ") + device + QStringLiteral(" je otvoren, čekam podatke centrale"), Tone::Neutral);
    m_timer.start(m_timing.tickMs);
}

void ConnectionTest::serialTick()
{
    // Counts ticks like tick() does: with the default timing, the sixth tick, at 15 s, gives up
    // unless data has arrived first.
    ++m_count;
    if (m_count > m_timing.tries) {
        show(QStringLiteral("Port ") + m_serial.portName() +
                 QStringLiteral(" je otvoren, ali podaci nisu stigli, Proverite parametre"),
             Tone::Bad);
        finish(false);
    }
}

} // namespace velmora
