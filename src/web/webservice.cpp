/*
 * Runs a WebServer on a thread of its own. start makes the thread, moves a new server onto it and
 * waits while the server opens its database and listens. stop deletes the server on that thread,
 * then ends the thread. The link text lives in one LinkState handed to each server made, so it
 * survives a restart.
 */
#include "web/webservice.h"

#include "core/db/threadstate.h"
#include "core/foundation/logs.h"
#include "web/webserver.h"

#include <QDateTime>
#include <QMetaObject>
#include <QThread>

namespace velmora::web {

WebService::WebService(QObject *parent) : QObject(parent), m_link(std::make_shared<LinkState>()) {}

WebService::~WebService()
{
    stop();
}

QString WebService::start(const WebConfig &config)
{
    // Any earlier server and thread are stopped first, so calling start again restarts with the
    // new settings.
    stop();
    const WebTexts texts = WebTexts::load();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("web"));
    // The server is gone before the thread ends (stop): its connection closed.
    db::releaseThreadStateAtEnd(*m_thread);
    m_thread->start();
    QString error;
    // Opened and listening on its own thread; the caller waits.
    m_server = new WebServer(config, texts, m_link);
    m_server->moveToThread(m_thread);
    // BlockingQueuedConnection runs the lambda on the web thread and waits for it, which is why
    // error can be captured by reference; it must not be called from the web thread itself.
    QMetaObject::invokeMethod(
        m_server,
        [this, &error] {
            error = m_server->start();
            m_port = m_server->port();
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        UpisiGresku(error);
        stop();
        return error;
    }
    UpisiGresku(QStringLiteral("Web: %1://%2:%3/")
                    .arg(config.tls() ? QStringLiteral("https") : QStringLiteral("http"), config.address.toString())
                    .arg(m_port));
    return QString();
}

void WebService::stop()
{
    if (!m_thread)
        return;
    // The server is deleted on its own thread, and stop waits for that before telling the thread
    // to quit.
    if (m_server) {
        WebServer *server = m_server;
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        m_server = nullptr;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_port = 0;
}

void WebService::setLinkConnected(bool connected)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    setLinkState(connected ? MessageOr(748, QStringLiteral("Povezana od %1")).arg(now)
                           : MessageOr(624, QStringLiteral("Veza sa centralom prekinuta od %1")).arg(now));
}

void WebService::setLinkState(const QString &text)
{
    m_link->set(text);
}

} // namespace velmora::web
