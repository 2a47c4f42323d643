/*
 * Serves one TCP client at a time, through a small state machine. Line mode goes straight to
 * Playing or through WaitName and WaitPassword; ami mode goes through WaitAmiLogin. While Playing,
 * a 5 ms timer calls play, which sends as many items as the elapsed time and the rate call for.
 * m_next, m_newSent and m_sent outlive a connection, so a new client continues the stream and
 * first gets the resend items again.
 */
#include "pbxsimulator.h"

#include <QTextStream>

#include <algorithm>

namespace {

// Compares the key without regard to letter case and returns the first matching line. trimmed also
// strips the CR left by splitting on '\n'.
QByteArray field(const QByteArray &request, const QByteArray &key)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == key.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

PbxSimulator::PbxSimulator(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PbxSimulator::onConnection);
    // Sends in small batches so that high rates do not need a timer per item.
    m_pace.setInterval(5);
    connect(&m_pace, &QTimer::timeout, this, &PbxSimulator::play);
}

PbxSimulator::~PbxSimulator()
{
    // The server deletes its sockets after the timer is gone: a client still
    // connected must not call back into the half-destroyed simulator.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool PbxSimulator::listen()
{
    return m_server.listen(m_options.address, m_options.port);
}

void PbxSimulator::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // m_client is cleared when a client disconnects, so any further connection while one
        // client is active is refused.
        if (m_client) {
            // One exchange port serves one client.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        m_input.clear();
        connect(socket, &QTcpSocket::readyRead, this, &PbxSimulator::onClientData);
        // Only the connection state is reset here; m_next is kept so that the next client goes on
        // from the same place.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pace.stop();
            m_state = State::Idle;
            // Free the port for the client's next connection at once.
            if (m_client == socket)
                m_client = nullptr;
            socket->deleteLater();
            if (m_finished && m_options.quitWhenDone)
                emit closed();
        });
        if (m_options.mode == Mode::Ami) {
            m_state = State::WaitAmiLogin;
            socket->write("Asterisk Call Manager/5.0.2\r\n");
        } else if (m_options.login) {
            m_state = State::WaitName;
            socket->write("-");
        } else {
            startPlaying();
        }
    }
}

void PbxSimulator::onClientData()
{
    if (!m_client)
        return;
    m_input += m_client->readAll();
    switch (m_state) {
    case State::WaitName:
        // The name may come without a line end.
        if (m_input.trimmed() == m_options.user) {
            m_input.clear();
            m_state = State::WaitPassword;
            m_client->write("\r\nEnter Password:");
        } else if (m_input.trimmed().size() > m_options.user.size()) {
            m_client->write("\r\nRejected\r\n");
            m_client->disconnectFromHost();
        }
        break;
    case State::WaitPassword:
        if (m_input.trimmed() == m_options.password) {
            m_input.clear();
            m_client->write("\r\n");
            startPlaying();
        } else if (m_input.trimmed().size() > m_options.password.size()) {
            m_client->write("\r\nRejected\r\n");
            m_client->disconnectFromHost();
        }
        break;
    case State::WaitAmiLogin: {
        // Nothing is checked until the whole request, ended by an empty line, has arrived.
        const qsizetype end = m_input.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray request = m_input.left(end);
        m_input.remove(0, end + 4);
        if (field(request, "Action").toLower() == "login" && field(request, "Username") == m_options.user &&
            field(request, "Secret") == m_options.password) {
            m_client->write("Response: Success\r\nMessage: Authentication accepted\r\n\r\n"
                            "Event: FullyBooted\r\nPrivilege: system,all\r\nStatus: Fully Booted\r\n\r\n");
            startPlaying();
        } else {
            m_client->write("Response: Error\r\nMessage: Authentication failed\r\n\r\n");
            m_client->disconnectFromHost();
        }
        break;
    }
    default:
        break;
    }
}

void PbxSimulator::startPlaying()
{
    m_state = State::Playing;
    m_connectionSent = 0;
    const qsizetype count = m_options.items.size();
    // Only items already sent for the first time can be sent again. With 10 items, resend 3 and
    // m_next at 2 (after a repeat), m_resendAt = ((2 - 3) % 10 + 10) % 10 = 9, so items 9, 0 and 1
    // are sent again.
    m_resendLeft = count > 0 ? std::min<qint64>(m_options.resend, m_newSent) : 0;
    // The items before m_next are the last ones sent, in a repeat too.
    m_resendAt = count > 0 ? qsizetype(((qint64(m_next) - m_resendLeft) % count + count) % count) : 0;
    m_clock.start();
    m_pace.start();
    play();
}

void PbxSimulator::play()
{
    if (!m_client || m_state != State::Playing || m_options.items.isEmpty())
        return;
    // The +1 sends the first item at once. At rate 10, 250 ms gives 2 + 1 = 3 items due.
    const qint64 due = qint64(m_clock.elapsed() * m_options.rate / 1000.0) + 1;
    const qsizetype count = m_options.items.size();
    QByteArray chunk;
    while (m_connectionSent < due) {
        if (m_resendLeft > 0) {
            chunk += m_options.items.at(m_resendAt);
            m_resendAt = (m_resendAt + 1) % count;
            --m_resendLeft;
        } else {
            // Without repeat the loop stops at the end of the list; with repeat it wraps round to
            // the first item.
            if (m_next >= count) {
                if (!m_options.repeat)
                    break;
                m_next = 0;
            }
            chunk += m_options.items.at(m_next++);
            ++m_newSent;
        }
        ++m_connectionSent;
        ++m_sent;
    }
    if (!chunk.isEmpty())
        m_client->write(chunk);
    // With repeat this is never true, so finish is never called.
    if (!m_options.repeat && m_resendLeft == 0 && m_next >= count)
        finish();
}

void PbxSimulator::finish()
{
    m_pace.stop();
    m_finished = true;
    QTextStream(stdout) << "pbxsim: sent " << m_sent << " items in " << m_clock.elapsed() << " ms" << Qt::endl;
    if (m_options.quitWhenDone && m_client) {
        // Pushes out the queued bytes before the close begins.
        m_client->flush();
        m_client->disconnectFromHost();
    }
    emit done();
}
