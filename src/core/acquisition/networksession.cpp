/*
 * Keeps the TCP link to the exchange: socket 1 carries the records and any login dialogue, and
 * socket 2 is an optional second feed. Bytes from either socket are decoded by that socket's own
 * decoder, written raw to its log file and appended to the shared RecordBuffer; socket 1's text is
 * also emitted as textReceived and, in the event profile, triggers the event parser. open() reads
 * the startup keys and connects; lost connections are retried with a growing delay while m_wanted
 * holds, and close() clears it. The idle timer and watchdog() close a silent or unconfirmed
 * connection so that the reconnect path opens it again.
 */
#include "networksession.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/foundation/textcodec.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkInterface>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace velmora {

namespace {

const QString kLog1 = QStringLiteral("LogCentrala1.txt");
const QString kLog2 = QStringLiteral("LogCentrala2.txt");
// Labels the login's error reports and its lines in the communication log.
const QString kLoginLabel = QStringLiteral("TCP_Autorizacija_Asterisk");

// Without probes a peer that vanished leaves the socket "connected" until
// the program writes, and it never writes to a record exchange.
void enableKeepAlive(QAbstractSocket &socket)
{
    // Keep-alive is switched on on every platform; only Linux also gets the per-socket timings
    // below.
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const qintptr fd = socket.socketDescriptor();
    // A socket with no descriptor yet has nothing to tune.
    if (fd < 0)
        return;
    // A failing option is logged with its errno, and the remaining options are still set.
    const auto set = [fd](int option, int value) {
        if (::setsockopt(int(fd), IPPROTO_TCP, option, &value, sizeof value) == 0)
            return;
        const int error = errno;
        UpisiGresku(QStringLiteral("Socket KeepAlive"), QString::number(error) + u' ' + qt_error_string(error));
    };
    set(TCP_KEEPIDLE, NetworkSession::KeepAliveIdleS);
    set(TCP_KEEPINTVL, NetworkSession::KeepAliveIntervalS);
    set(TCP_KEEPCNT, NetworkSession::KeepAliveProbes);
    set(TCP_USER_TIMEOUT, NetworkSession::UserTimeoutMs);
#endif
}

} // namespace

NetworkSession::NetworkSession(RecordBuffer &received, const Site &site, QObject *parent)
    : QObject(parent), m_received(received), m_site(site)
{
    m_socket1.setObjectName(QStringLiteral("TcpClient1"));
    m_socket2.setObjectName(QStringLiteral("TcpClient2"));
    // All three timers are single-shot: each one is armed again by the code that needs it.
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, &NetworkSession::sendNextLoginLine);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &NetworkSession::reconnect);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &NetworkSession::onIdle);
    connect(&m_socket1, &QTcpSocket::readyRead, this, &NetworkSession::onDataArrival);
    connect(&m_socket1, &QTcpSocket::errorOccurred, this, &NetworkSession::onError);
    connect(&m_socket1, &QTcpSocket::disconnected, this, &NetworkSession::onDisconnected);
    connect(&m_socket1, &QTcpSocket::connected, this, &NetworkSession::onConnected);
    // The second socket gets no error or disconnect handler here, so its losses start no
    // reconnect; only openSecond connects it again.
    connect(&m_socket2, &QTcpSocket::readyRead, this, &NetworkSession::onSecondDataArrival);
    connect(&m_socket2, &QTcpSocket::connected, this, [this] { enableKeepAlive(m_socket2); });
}

NetworkSession::~NetworkSession()
{
    // No signals into a half-destroyed object.
    m_socket1.disconnect(this);
    m_socket2.disconnect(this);
    m_socket1.abort();
    m_socket2.abort();
}

QString NetworkSession::firstLocalIPv4()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = a.toString();
            if (text.section(u'.', 0, 0) != u"127")
                return text;
        }
    }
    return QString();
}

void NetworkSession::resetLoginState()
{
    // With the login switched off there is no dialogue, so the login counts as done from the
    // start.
    m_loginDone = !keys::startup::TcpLogin.on();
    // A new connection is a new session: it must be confirmed again.
    m_loginConfirmed = false;
    // Clearing the pending flag also makes a password send still waiting on its timer return
    // without sending.
    m_passwordPending = false;
    m_loginRejectedLogged = false;
    m_loginQueue.clear();
    m_loginTimer.stop();
}

void NetworkSession::open()
{
    // The Yeastar model selects the event profile, with its queued login and its confirmation
    // text; every other model uses the line dialogue.
    m_eventProfile = keys::startup::ExchangeModel.model() == ExchangeModel::Yeastar;
    // Ends any current connection first; a reconnect that this abort schedules is cancelled by the
    // timer stop below.
    m_socket1.abort();
    m_host = keys::startup::HostAddress.text();
    if (m_host.isEmpty())
        m_host = firstLocalIPv4();
    m_port = quint16(keys::startup::TcpPort.text().toUInt());
    m_idleMinutes = keys::startup::TcpIdleMinutes.integer();
    resetLoginState();
    // m_wanted must be set before any connection is made: scheduleReconnect retries only while it
    // holds.
    m_wanted = true;
    m_reconnectDelayMs = 0;
    m_reconnectTimer.stop();
    // With no host configured and no local address found, nothing is connected, though the session
    // stays wanted.
    if (!m_host.isEmpty())
        m_socket1.connectToHost(m_host, m_port);
}

void NetworkSession::close()
{
    // m_wanted is cleared before the aborts, so their disconnect finds scheduleReconnect returning
    // at once.
    m_wanted = false;
    m_reconnectTimer.stop();
    m_idleTimer.stop();
    m_loginQueue.clear();
    m_loginTimer.stop();
    m_socket1.abort();
    m_socket2.abort();
}

void NetworkSession::drain(int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    // One clock bounds both sockets: socket 2 gets only what socket 1 left of boundMs, and each
    // wait lasts at most 50 ms.
    for (QTcpSocket *socket : {&m_socket1, &m_socket2}) {
        // waitForReadyRead announces the text, and the arrival handler takes it.
        while (socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < boundMs &&
               (socket->bytesAvailable() > 0 ||
                socket->waitForReadyRead(int(qMin<qint64>(50, boundMs - clock.elapsed()))))) {
            // Bytes that were already buffered, or that are left after the signal-driven read, are
            // taken here; an empty read returns early in the handlers.
            if (socket->bytesAvailable() > 0)
                socket == &m_socket1 ? onDataArrival() : onSecondDataArrival();
        }
    }
}

void NetworkSession::openSecond()
{
    const QString host = keys::startup::HostAddress2.text();
    // Without a second host the second socket is left as it is.
    if (host.isEmpty())
        return;
    m_socket2.abort();
    m_socket2.connectToHost(host, quint16(keys::startup::TcpPort2.text().toUInt()));
}

void NetworkSession::setLoginConfirmed(bool confirmed)
{
    // loginInProgress and watchdog read this flag to decide whether the connection is sound.
    m_loginConfirmed = confirmed;
}

void NetworkSession::onConnected()
{
    // What arrives from now on is a new connection's text: an exchange may
    // send its last records again, or the whole of a record cut off.
    m_received.markConnectionStart(m_site.context().RecordTerminator);
    // A fresh decoder keeps decoding state from the previous connection's bytes out of the new
    // text.
    m_decoder = LineDecoder();
    enableKeepAlive(m_socket1);
    m_connectedSince.start();
    // A connection that succeeds resets the backoff, so the next loss starts again from an
    // immediate retry.
    m_reconnectDelayMs = 0;
    // The loss was logged once when the link went down; the recovery is logged once here as well.
    if (m_linkDown) {
        m_linkDown = false;
        logEvent(QStringLiteral(": Veza sa centralom ponovo uspostavljena"));
        UpisiGresku(QStringLiteral("Socket1"), QStringLiteral("Veza sa centralom ponovo uspostavljena"));
    }
    restartIdleTimer();
    // A line session needs no confirmation from the exchange: logged in and
    // connected is as good as it gets.
    if (!m_eventProfile && m_loginDone)
        m_loginConfirmed = true;
    emit connectionStateChanged(true);
}

void NetworkSession::logEvent(const QString &text)
{
    WriteRawLog(kLog1, logDateTime(QDateTime::currentDateTime()) + text);
}

namespace {

// The "Message:" line of a refused login, or the first line of the answer.
QString loginRefusal(const QString &text)
{
    // For example, "Response: Error\nMessage: Authentication failed" gives "Authentication
    // failed"; "Message:" is 8 characters, which mid(8) skips, and it is matched in any case.
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("Message:"), Qt::CaseInsensitive))
            return line.trimmed().mid(8).trimmed();
    }
    return lines.value(0).trimmed();
}

} // namespace

QString NetworkSession::decode(const QByteArray &bytes)
{
    // Only socket 1's text uses m_decoder; socket 2 has m_decoder2, so the two streams never share
    // decoding state.
    return m_decoder.decode(bytes);
}

void NetworkSession::onDataArrival()
{
    try {
        const QByteArray bytes = m_socket1.readAll();
        if (bytes.isEmpty())
            return;
        // Any bytes count as activity, login prompts included.
        restartIdleTimer();
        const QString text = decode(bytes);
        const QString upper = text.toUpper();
        if (!m_eventProfile) {
            // Prompts are answered only during the dialogue: a record line
            // with a hyphen must not send the name again.
            if (!m_loginDone) {
                if (upper.contains(u'-'))
                    SmdrLogin(SmdrStep::Name);
                if (upper.contains(QLatin1String("ENTER PASSWORD")) && !m_passwordPending) {
                    m_passwordPending = true;
                    // The pending flag lets one "ENTER PASSWORD" prompt send the password once,
                    // even if the prompt repeats before the wait ends.
                    QTimer::singleShot(m_timing.passwordWaitMs, this, [this] {
                        if (!m_passwordPending)
                            return; // the session was closed meanwhile
                        m_passwordPending = false;
                        SmdrLogin(SmdrStep::Password);
                    });
                }
            }
        } else if (!(m_loginDone && m_loginConfirmed)) {
            const QString welcome = keys::startup::TcpWelcome.text().toUpper();
            const QString success = keys::startup::TcpConnected.text().toUpper();
            // The welcome line starts the queued login only when no login is already queued, so a
            // repeated welcome does not restart it.
            if (upper.contains(welcome)) {
                if (m_loginQueue.isEmpty())
                    loginAsterisk();
            } else if (upper.contains(success)) {
                m_loginConfirmed = true;
                logEvent(QStringLiteral(": Dobio potvrdu Con_Succes"));
            } else if (m_loginDone && upper.contains(QLatin1String("RESPONSE: ERROR")) && !m_loginRejectedLogged) {
                // The exchange refused the name or the password; what it
                // said, never what was sent.
                m_loginRejectedLogged = true;
                const QString said = loginRefusal(text);
                logEvent(QStringLiteral(": Centrala je odbila prijavu (%1)").arg(said));
                UpisiGresku(kLoginLabel, QStringLiteral("Centrala je odbila prijavu korisnika \"%1\": %2")
                                             .arg(keys::startup::TcpLoginName.text(), said));
            }
        }

        // Every chunk is logged as a timestamp line followed by the raw bytes, and login text is
        // appended to the buffer like record text.
        WriteRawLog(kLog1, logDateTime(QDateTime::currentDateTime()));
        WriteRawLog(kLog1, bytes);
        m_received.append(text);
        emit textReceived(text);

        // The event parser runs after each append, while the buffer holds text; a non-empty return
        // is its fault text, which is logged.
        if (m_eventProfile && !m_received.isEmpty() && m_eventParser) {
            const QString fault = m_eventParser();
            if (!fault.isEmpty())
                UpisiGresku(QStringLiteral("Socket1 DataArrival"), fault);
        }
    } catch (const std::exception &e) {
        UpisiGresku(QStringLiteral("Socket1 DataArrival"), QStringLiteral("0") + QString::fromUtf8(e.what()));
    }
}

void NetworkSession::onSecondDataArrival()
{
    try {
        const QByteArray bytes = m_socket2.readAll();
        if (bytes.isEmpty())
            return;
        // Text from the second feed shares the record buffer; it restarts no idle timer, takes no
        // part in the login and emits the whole buffer rather than the new text.
        const QString text = m_decoder2.decode(bytes);
        WriteRawLog(kLog2, bytes);
        m_received.append(text);
        emit bufferShown(m_received.text());
    } catch (const std::exception &e) {
        UpisiGresku(QStringLiteral("Socket2 DataArrival"), QStringLiteral("0") + QString::fromUtf8(e.what()));
    }
}

void NetworkSession::onError(QAbstractSocket::SocketError error)
{
    // The peer closing the connection is the close event, not a fault.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    // The reason is read before abort, which may clear it.
    const QString reason = m_socket1.errorString();
    m_socket1.abort();
    resetLoginState();
    emit connectionStateChanged(false);
    // A connect attempt that fails never reaches the connected state, so no disconnect follows it;
    // this call is what keeps a refused host retried.
    scheduleReconnect(QStringLiteral("Socket1 Error"), reason);
}

void NetworkSession::onDisconnected()
{
    resetLoginState();
    m_idleTimer.stop();
    emit connectionStateChanged(false);
    scheduleReconnect(QStringLiteral("Socket1"),
                      m_closing.isEmpty() ? QStringLiteral("centrala je zatvorila vezu") : m_closing);
    m_closing.clear();
}

void NetworkSession::scheduleReconnect(const QString &label, const QString &reason)
{
    // The program closed the session itself (a stop): nothing was lost.
    if (!m_wanted)
        return;
    // Attempts that fail while the link is down are not logged again.
    if (!m_linkDown) {
        m_linkDown = true;
        const QString text = QStringLiteral("Veza sa centralom prekinuta (%1); ponovno povezivanje").arg(reason);
        logEvent(QStringLiteral(": ") + text);
        UpisiGresku(label, text);
    }
    // An armed timer means a retry is already due, so an error followed by a disconnect arms only
    // one retry.
    if (m_host.isEmpty() || m_reconnectTimer.isActive())
        return;
    const int delay = m_reconnectDelayMs;
    // The delays run 0, reconnectFirstMs, then double at each failure up to reconnectMaxMs: with a
    // first delay F they are 0, F, 2F, 4F and so on until the cap.
    m_reconnectDelayMs = delay == 0 ? m_timing.reconnectFirstMs : qMin(delay * 2, m_timing.reconnectMaxMs);
    m_reconnectTimer.start(delay);
}

void NetworkSession::reconnect()
{
    // Skips the retry when the session was closed or when a connection is already being made, for
    // example by the watchdog.
    if (!m_wanted || m_socket1.state() != QAbstractSocket::UnconnectedState)
        return;
    resetLoginState();
    m_socket1.connectToHost(m_host, m_port);
}

void NetworkSession::restartIdleTimer()
{
    // A value of zero or less switches the idle check off; the time is m_idleMinutes ×
    // idleMinuteMs.
    if (m_idleMinutes > 0)
        m_idleTimer.start(m_idleMinutes * m_timing.idleMinuteMs);
}

void NetworkSession::onIdle()
{
    if (!isConnected())
        return;
    const QString text =
        QStringLiteral("Centrala ne šalje podatke %1 min; veza se zatvara i ponovo otvara").arg(m_idleMinutes);
    logEvent(QStringLiteral(": ") + text);
    UpisiGresku(QStringLiteral("Socket1"), text);
    // The close is seen as a lost connection: it is made again at once.
    m_closing = QStringLiteral("centrala ne šalje podatke");
    m_socket1.abort();
    m_closing.clear();
}

void NetworkSession::sendLine(const QString &text)
{
    // Text sent while not connected is dropped; it is sent as UTF-8.
    if (isConnected())
        m_socket1.write(text.toUtf8());
}

void NetworkSession::SmdrLogin(SmdrStep step)
{
    // The line dialogue ends each line with CR only when TcpSendEnter is on.
    const QString end = keys::startup::TcpSendEnter.on() ? QStringLiteral("\r") : QString();
    if (step == SmdrStep::Name) {
        sendLine(keys::startup::TcpLoginName.text() + end);
        return;
    }
    sendLine(keys::startup::TcpPassword.text() + end);
    // Sending the password ends the line dialogue: prompts that arrive later are no longer
    // answered.
    m_loginDone = true;
    if (!m_eventProfile && isConnected())
        m_loginConfirmed = true;
}

void NetworkSession::loginAsterisk()
{
    try {
        // The queued lines end with CR LF only when TcpSendEnterQueued is on.
        const QString end = keys::startup::TcpSendEnterQueued.on() ? QStringLiteral("\r\n") : QString();
        if (!isConnected())
            return;
        m_loginQueue.clear();
        const QString first = keys::startup::TcpFirstCommand.text();
        if (!first.isEmpty())
            m_loginQueue.append({first + end, true, false, m_timing.loginPauseMs});
        m_loginQueue.append({keys::startup::TcpLoginName.text() + end, true, false, m_timing.loginPauseMs});
        m_loginQueue.append({keys::startup::TcpPassword.text() + end, true, true, 0});
        if (keys::startup::TcpSendEnterLastLine.on())
            m_loginQueue.append({QStringLiteral("\r\n"), false, false, 0});
        sendNextLoginLine();
    } catch (const std::exception &e) {
        const QString detail = QStringLiteral("0") + QString::fromUtf8(e.what());
        ReportFaultUnder(kLoginLabel, kLoginLabel, detail, detail);
    }
}

void NetworkSession::sendNextLoginLine()
{
    while (!m_loginQueue.isEmpty()) {
        const LoginLine line = m_loginQueue.takeFirst();
        if (line.logged)
            WriteCommLog(kLoginLabel + QStringLiteral(" Slanje>"), line.text, QString(), line.secret);
        sendLine(line.text);
        // A pause is kept only when more lines follow. For example: the first command, a pause,
        // the name, a pause, then the password and the closing CR LF together.
        if (line.pauseAfterMs > 0 && !m_loginQueue.isEmpty()) {
            // The pause keeps the exchange's pace; the rest follows by timer.
            m_loginTimer.start(line.pauseAfterMs);
            return;
        }
    }
    // Reached only once the queue is empty, so the login counts as done after its last line is
    // sent.
    m_loginDone = true;
}

bool NetworkSession::loginInProgress() const
{
    // A connection gets m_loginTimeoutMs from its connect time to be confirmed; before any
    // connection has been made, m_connectedSince is invalid and there is no grace.
    return isConnected() && !m_loginConfirmed && m_connectedSince.isValid() &&
           m_connectedSince.elapsed() < m_loginTimeoutMs;
}

void NetworkSession::watchdog()
{
    // A close and reopen already under way is not started again until its check ends.
    if (m_watchdogRunning)
        return;
    if (isConnected() && m_loginConfirmed)
        return;
    // The first tick comes half a second after start-up, in the middle of
    // the login dialogue: a fresh connection gets its time to log in.
    if (loginInProgress())
        return;
    // When open() never ran, the host and port are read from the keys here as open() reads them.
    if (m_port == 0 && m_host.isEmpty()) {
        m_host = keys::startup::HostAddress.text();
        if (m_host.isEmpty())
            m_host = firstLocalIPv4();
        m_port = quint16(keys::startup::TcpPort.text().toUInt());
    }
    m_watchdogRunning = true;
    emit connectionStateChanged(false);
    logEvent(QStringLiteral(": Zatvaram socket"));
    // The abort below emits the disconnect at once, so onDisconnected logs this reason and may
    // start the immediate first retry.
    m_closing = QStringLiteral("prijava nije potvrđena");
    m_socket1.abort();
    m_closing.clear();
    resetLoginState();
    // After reopenPauseMs the socket is reopened unless a retry already did it; after
    // connectedCheckMs more the guard is released and a live connection is reported.
    QTimer::singleShot(m_timing.reopenPauseMs, this, [this] {
        logEvent(QStringLiteral(": Otvoricu socket"));
        // The reconnect after the close may already be under way.
        if (!m_host.isEmpty() && m_socket1.state() == QAbstractSocket::UnconnectedState) {
            resetLoginState();
            m_socket1.connectToHost(m_host, m_port);
        }
        QTimer::singleShot(m_timing.connectedCheckMs, this, [this] {
            m_watchdogRunning = false;
            if (isConnected()) {
                logEvent(QStringLiteral(": Konektovan socket"));
                emit connectionStateChanged(true);
            }
        });
    });
}

} // namespace velmora
