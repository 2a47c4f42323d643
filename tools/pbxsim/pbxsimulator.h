#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A stand-in exchange on a TCP port: line records (with the optional SMDR
// login dialogue) or manager-interface events (greeting, login, Cdr
// blocks), played at a chosen rate to the one client connected.
class PbxSimulator final : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Line, Ami };

    struct Options
    {
        Mode mode = Mode::Line;
        quint16 port = 2300;
        QList<QByteArray> items;  // records (with their line end) or event blocks
        double rate = 10.0;       // items per second
        bool repeat = false;
        bool login = false;       // line mode: "-", name, "Enter Password:", password
        QByteArray user = "SMDR";
        QByteArray password = "PCCSMDR";
        bool quitWhenDone = false;
    };

    explicit PbxSimulator(const Options &options, QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    qint64 sent() const { return m_sent; }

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
    qsizetype m_next = 0;
    bool m_finished = false;
};
