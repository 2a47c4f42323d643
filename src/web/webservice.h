#pragma once

#include "web/webconfig.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace velmora::web {

class LinkState;
class WebServer;

// The web view of a running program on a thread of its own: the server,
// its database connection and every request live there, so a page that
// reads long never holds the booking on the program's thread.
class WebService final : public QObject
{
    Q_OBJECT
public:
    explicit WebService(QObject *parent = nullptr);
    ~WebService() override;

    // Starts the server with the settings' [Web] values (read here, on the
    // caller's thread) and waits until it listens.  Returns the error text
    // (also logged), empty on success.
    QString start(const WebConfig &config);
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    quint16 port() const { return m_port; }

    // What the live page says of the exchange link.
    void setLinkState(const QString &text);
    // The network link came up or went down now.
    void setLinkConnected(bool connected);

private:
    QThread *m_thread = nullptr;
    WebServer *m_server = nullptr; // lives on m_thread
    std::shared_ptr<LinkState> m_link;
    quint16 m_port = 0;
};

} // namespace velmora::web
