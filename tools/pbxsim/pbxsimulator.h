#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A stand-in exchange on a TCP port: line records (with the optional SMDR
// login dialogue) or manager-interface events (greeting, login, Cdr
// blocks), played at a chosen rate to the one client connected.  Like an
// exchange it prints each item once: a new connection goes on where the
// last one stopped, after sending again the last `resend` items already
// sent (a real exchange repeats what may have been lost with the link).
class PbxSimulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PbxSimulator)

public:
    enum class Mode { Line, Ami };

    struct Options
    {
        Mode mode = Mode::Line;
        QHostAddress address = QHostAddress::Any;
        quint16 port = 2300;
        QList<QByteArray> items; // records (with their line end) or event blocks
        double rate = 10.0;      // items per second
        bool repeat = false;
        bool login = false; // line mode: "-", name, "Enter Password:", password
        QByteArray user = "SMDR";
        QByteArray password = "PCCSMDR";
        bool quitWhenDone = false;
        int resend = 0; // items sent again at the start of a reconnection
    };

    explicit PbxSimulator(const Options &options, QObject *parent = nullptr);
    ~PbxSimulator() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // Items written, the ones sent again included.
    qint64 sent() const { return m_sent; }
    bool hasClient() const { return m_client != nullptr; }

signals:
    void done();
    // With quitWhenDone: everything was sent and the connection is closed.
    void closed();

private:
    void onConnection();
    void onClientData();
    void startPlaying();
    void play();
    void finish();

    Options m_options;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_input;
    enum class State { Idle, WaitName, WaitPassword, WaitAmiLogin, Playing } m_state = State::Idle;
    QTimer m_pace;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
    qint64 m_newSent = 0;        // items sent for the first time (a repeat counts again)
    qint64 m_connectionSent = 0; // paces the current connection
    qint64 m_resendLeft = 0;
    qsizetype m_resendAt = 0;
    qsizetype m_next = 0; // the first item not sent yet, across connections
    bool m_finished = false;
};
