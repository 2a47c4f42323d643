#pragma once

#include "core/foundation/textcodec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace velmora {

class RecordBuffer;
class Site;

// Record input over TCP: the program is the client of the exchange.  It
// connects TcpClient1, answers the exchange's login dialogue (the SMDR
// prompts of the line profiles, or the manager-interface login of
// "YEASTAR"), logs everything received to "LogCentrala1.txt" and appends it
// to ReceiveBuffer.  A connection the exchange closes, or that fails, is
// made again at once and then after growing pauses (1, 2, 4 ... 30 s), the
// loss and the return logged once each; the housekeeping timer's watchdog()
// also drops a login that never completes.  With "Startup"/"TCPIdleMinutes"
// set, a connection silent for that long is closed and made again.  Waits are timers, never sleeps: the window keeps
// running and the lines of a login still go out in their order.  Both sockets use short TCP keep-alives, so an exchange
// that vanishes without closing (cable pulled, powered off) ends in an error instead of a session that looks connected
// for ever.
class NetworkSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkSession)

public:
    // Pauses of the dialogue; tests shorten them.
    struct Timing
    {
        int passwordWaitMs = 1000;   // after "ENTER PASSWORD"
        int loginPauseMs = 500;      // between the lines of the event login
        int reopenPauseMs = 500;     // watchdog: close -> connect
        int connectedCheckMs = 200;  // watchdog: connect -> state test
        int reconnectFirstMs = 1000; // the pause after a failed attempt, doubled
        int reconnectMaxMs = 30000;  // up to this
        int idleMinuteMs = 60000;    // one minute of "TCPIdleMinutes"
    };

    // Appends what the exchange sends to `received`.
    NetworkSession(RecordBuffer &received, const Site &site, QObject *parent = nullptr);
    ~NetworkSession() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

    // Keep-alive of a connected socket: first probe after KeepAliveIdleS
    // idle seconds, then every KeepAliveIntervalS, dropped after
    // KeepAliveProbes unanswered probes; data unacknowledged for
    // UserTimeoutMs fails the connection too.
    static constexpr int KeepAliveIdleS = 10;
    static constexpr int KeepAliveIntervalS = 5;
    static constexpr int KeepAliveProbes = 3;
    static constexpr int UserTimeoutMs = 30000;

    // How long the watchdog leaves a connected session whose login is not
    // finished alone; one still unconfirmed after that is dropped and opened
    // again.  Tests shorten it.
    static constexpr int DefaultLoginTimeoutMs = 30000;
    void setLoginTimeout(int ms) { m_loginTimeoutMs = ms; }
    int loginTimeout() const { return m_loginTimeoutMs; }

    // Event profile: "Startup"/"TelCentrala" is "YEASTAR" (read at set-up).
    bool eventProfile() const { return m_eventProfile; }
    void setEventProfile(bool on) { m_eventProfile = on; }

    // Runs the event parser on ReceiveBuffer; returns an empty text, or the
    // error number and description of a fault (logged here).
    void setEventParser(std::function<QString()> parser) { m_eventParser = std::move(parser); }

    // Connection set-up of the start-up: host, port, login state, connect.
    // The state signal tells the window when the socket is connected.
    void open();
    // Closing sequence.
    void close();
    // Before close() at shutdown: reads what the kernel already accepted
    // from the exchange, until nothing more comes for a moment or boundMs
    // have passed, so a stop loses none of it.
    void drain(int boundMs);
    // Reconnect watchdog (housekeeping tick).
    void watchdog();

    // The first non-loopback IPv4 address of this computer, or empty.
    static QString firstLocalIPv4();

    bool isConnected() const { return m_socket1.state() == QAbstractSocket::ConnectedState; }
    bool LoginDone() const { return m_loginDone; }
    bool LoginConfirmed() const { return m_loginConfirmed; }
    // The event parser met its first call block.
    void setLoginConfirmed(bool confirmed);

    // SmdrLogin step "name" or "password".
    enum class SmdrStep { Name, Password };
    void SmdrLogin(SmdrStep step);
    // Event-interface login ("TCP_Autorizacija_Asterisk").
    void loginAsterisk();

    QString remoteHost() const { return m_host; }
    quint16 remotePort() const { return m_port; }

    QTcpSocket &TcpClient1() { return m_socket1; }
    QTcpSocket &TcpClient2() { return m_socket2; }
    // Second source: connects TcpClient2 to "HostAddress2"/"TCPPort2" when a
    // host is set; its text joins the same buffer.
    void openSecond();

signals:
    // ImageTCPConnected shown (true) or ImageTCPNotConnected (false).
    void connectionStateChanged(bool connected);
    // Text appended to ReceiveBuffer (the status line may show the buffer).
    void textReceived(const QString &text);
    // The second socket's data arrival: the whole buffer for the status line.
    void bufferShown(const QString &buffer);

private:
    RecordBuffer &m_received;
    const Site &m_site;

    void onDataArrival();
    void onSecondDataArrival();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnected();
    // A login started on this connection less than the login timeout ago.
    bool loginInProgress() const;
    // The connection is lost or could not be made: try again after the
    // current pause (none the first time), logged once until it is back.
    void scheduleReconnect(const QString &label, const QString &reason);
    void reconnect();
    void restartIdleTimer();
    void onIdle();
    void resetLoginState();
    void sendLine(const QString &text);
    void sendNextLoginLine();
    void logEvent(const QString &text);
    QString decode(const QByteArray &bytes);

    struct LoginLine
    {
        QString text;
        bool logged = true;
        bool secret = false;
        int pauseAfterMs = 0;
    };

    QTcpSocket m_socket1;
    QTcpSocket m_socket2;
    Timing m_timing;
    QString m_host;
    quint16 m_port = 0;
    bool m_eventProfile = false;
    bool m_loginDone = true;
    bool m_loginConfirmed = false;
    bool m_passwordPending = false;
    bool m_loginRejectedLogged = false;
    bool m_watchdogRunning = false;
    bool m_wanted = false;   // open() and no close() since
    bool m_linkDown = false; // a loss is logged and not yet its return
    int m_reconnectDelayMs = 0;
    int m_idleMinutes = 0;
    QString m_closing; // why the program itself closes the connection
    QTimer m_reconnectTimer;
    QTimer m_idleTimer;
    int m_loginTimeoutMs = DefaultLoginTimeoutMs;
    QElapsedTimer m_connectedSince;
    QList<LoginLine> m_loginQueue;
    QTimer m_loginTimer;
    std::function<QString()> m_eventParser;
    LineDecoder m_decoder;
    LineDecoder m_decoder2;
};

} // namespace velmora
