#pragma once

#include "core/db/database.h"
#include "web/webaccess.h"
#include "web/webconfig.h"
#include "web/webreply.h"
#include "web/websessions.h"
#include "web/webtexts.h"

#include <QAbstractHttpServer>
#include <QMutex>

#include <memory>

namespace velmora::web {

class WebPages;

// What the pages are asked for, once the session is known.
struct WebRequest
{
    QString path;
    QUrlQuery params;
    WebOperator op;
};

// The state of the exchange link that the live page shows, written by the
// reading instance's thread and read by the server's.
class LinkState final
{
public:
    void set(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        m_text = text;
    }
    QString text() const
    {
        QMutexLocker lock(&m_mutex);
        return m_text;
    }

private:
    mutable QMutex m_mutex;
    QString m_text;
};

// The read-only web view: server-rendered pages over a database connection
// of its own, behind a login with the desk's operators.  Every request is
// answered on the thread the server lives on; nothing here writes money.
//
// Routes: /login (GET form, POST check), /logout (POST), /assets/<file> of
// the fixed set compiled in, and the pages (webpages.h).  Anything else is
// 404; a page without a session goes to the login, a page the operator's
// rights do not open is 403, a parameter that cannot be read 400.
class WebServer final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    WebServer(WebConfig config, WebTexts texts, std::shared_ptr<LinkState> link = {}, QObject *parent = nullptr);
    ~WebServer() override;

    // Opens the database connection and listens (TLS with the configured
    // certificate and key).  Returns the error text, empty on success.
    QString start();
    quint16 port() const { return m_port; }
    const WebConfig &config() const { return m_config; }

    static constexpr const char *CookieName = "velmora_session";

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    WebReply answer(const QHttpServerRequest &request, QTcpSocket *socket);
    WebReply loginPage(const QString &message, bool plainRefused, int status = 200);
    WebReply login(const QHttpServerRequest &request, QTcpSocket *socket);
    WebReply logout(const QHttpServerRequest &request);
    WebReply asset(const QString &name) const;
    WebReply errorPage(int status, const QString &message, const WebOperator *op = nullptr);
    // True when a password may come over this socket: TLS, a proxy that
    // terminates it, or the loopback.
    bool passwordAllowed(QTcpSocket *socket) const;
    QByteArray sessionCookie(const QByteArray &token, bool clear = false) const;
    static QByteArray cookieToken(const QHttpServerRequest &request);
    void write(const QHttpServerRequest &request, QTcpSocket *socket, WebReply reply);

    WebConfig m_config;
    WebTexts m_texts;
    std::shared_ptr<LinkState> m_link;
    WebSessions m_sessions;
    LoginThrottle m_throttle;
    db::Connection m_conn;
    std::unique_ptr<WebPages> m_pages;
    quint16 m_port = 0;
};

} // namespace velmora::web
