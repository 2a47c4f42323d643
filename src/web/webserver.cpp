/*
 * Serves the read-only web view over HTTP or HTTPS. handleRequest passes each request to answer,
 * which routes it and builds a WebReply, and write sends that reply with a fixed set of security
 * headers. Login, logout and assets are routed before any session check. Every other path needs
 * the cookie's token, which WebSessions turns back into an operator, and then goes to WebPages
 * once that operator's rights are checked. Logins go through LoginThrottle and then either the
 * supervisor check or the desk's operators. start must run before requests come, since it opens
 * the database connection and makes the WebPages that answer and errorPage use.
 */
#include "web/webserver.h"

#include "core/desk/operators.h"
#include "core/foundation/logs.h"
#include "web/webpages.h"
#include "web/webtemplate.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::web {

namespace {

// The files under /assets/: a fixed list, so no name from a request ever
// reaches a path.
const QHash<QString, QByteArray> &assetTypes()
{
    // Built once on first call; the key is the part of the path after /assets/ and the value is
    // the Content-Type sent with it.
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("style.css"), QByteArrayLiteral("text/css; charset=utf-8")},
        {QStringLiteral("live.js"), QByteArrayLiteral("text/javascript; charset=utf-8")},
    };
    return types;
}

QString remoteText(const QHttpServerRequest &request)
{
    QHostAddress a = request.remoteAddress();
    bool ok = false;
    const QHostAddress v4(a.toIPv4Address(&ok));
    return ok ? v4.toString() : a.toString();
}

// Every login and failed login, in the program's error log.
void logLogin(const QString &text, const QString &name, const QString &address)
{
    // The name is cut to 40 characters so a long typed name cannot fill the log line.
    UpisiGresku(QStringLiteral("Web: %1: \"%2\" sa %3").arg(text, name.left(40), address));
}

} // namespace

// A null link is replaced by one of its own, so m_link is never null. m_sessions reads m_config,
// which works only because m_config is declared before it and so is already filled.
WebServer::WebServer(WebConfig config, WebTexts texts, std::shared_ptr<LinkState> link, QObject *parent)
    : QAbstractHttpServer(parent), m_config(std::move(config)), m_texts(std::move(texts)),
      m_link(link ? std::move(link) : std::make_shared<LinkState>()), m_sessions(m_config.idleMinutes)
{
}

WebServer::~WebServer() = default;

QString WebServer::start()
{
    // The connection is opened once; a later start reuses it, while WebPages is made anew below.
    if (!m_conn.isOpen()) {
        m_conn.setServerPassword(m_config.serverPassword);
        const db::OpenError opened = m_conn.open(m_config.databasePath, m_config.databaseKey);
        if (opened != db::OpenError::None)
            return QStringLiteral("Web: baza podataka ne može da se otvori: %1").arg(m_conn.lastErrorText());
    }
    m_pages = std::make_unique<WebPages>(m_conn, m_texts, m_config, m_link);
    // With TLS both PEM files must open and parse before sslSetup, or start returns an error text
    // without listening.
    if (m_config.tls()) {
        QFile certFile(m_config.certificate);
        QFile keyFile(m_config.key);
        if (!certFile.open(QIODevice::ReadOnly))
            return QStringLiteral("Web: sertifikat %1: %2").arg(m_config.certificate, certFile.errorString());
        if (!keyFile.open(QIODevice::ReadOnly))
            return QStringLiteral("Web: ključ %1: %2").arg(m_config.key, keyFile.errorString());
        const QSslCertificate cert(&certFile, QSsl::Pem);
        // Tried as RSA first; that read consumed the file, so seek(0) rewinds it before the second
        // try as an EC key.
        QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            keyFile.seek(0);
            key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        }
        if (cert.isNull() || key.isNull())
            return QStringLiteral("Web: sertifikat ili ključ nije ispravan PEM");
        sslSetup(cert, key);
    }
    // listen returns the port in use, 0 when the address and port cannot be bound.
    m_port = listen(m_config.address, m_config.port);
    if (m_port == 0)
        return QStringLiteral("Web: %1:%2 nije slobodan").arg(m_config.address.toString()).arg(m_config.port);
    return QString();
}

bool WebServer::passwordAllowed(QTcpSocket *socket) const
{
    return m_config.tls() || m_config.proxyTls || socket->localAddress().isLoopback();
}

// Splits the Cookie header on ';' and returns the value of the first trimmed part starting with
// "velmora_session="; "a=1; velmora_session=XYZ" gives XYZ. It is empty when the header or that
// cookie is absent, and touch refuses an empty token.
QByteArray WebServer::cookieToken(const QHttpServerRequest &request)
{
    const QByteArray cookies = request.value(QByteArrayLiteral("Cookie"));
    const QByteArray prefix = QByteArray(CookieName) + '=';
    for (QByteArray part : cookies.split(';')) {
        part = part.trimmed();
        if (part.startsWith(prefix))
            return part.mid(prefix.size());
    }
    return QByteArray();
}

// HttpOnly keeps the token from page scripts and SameSite=Strict keeps it off cross-site requests.
// With clear and an empty token the cookie carries Max-Age=0, which makes the browser drop it.
QByteArray WebServer::sessionCookie(const QByteArray &token, bool clear) const
{
    QByteArray cookie = QByteArray(CookieName) + '=' + token + "; Path=/; HttpOnly; SameSite=Strict";
    if (m_config.secureCookies())
        cookie += "; Secure";
    if (clear)
        cookie += "; Max-Age=0";
    return cookie;
}

bool WebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    write(request, socket, answer(request, socket));
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    write(request, socket, errorPage(404, m_texts.text(QStringLiteral("notFound"))));
}

// Fixed headers come first, then the reply's own (Set-Cookie, Retry-After), then Content-Length as
// the body's size in bytes.
void WebServer::write(const QHttpServerRequest &request, QTcpSocket *socket, WebReply reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    QList<QPair<QByteArray, QByteArray>> headers;
    headers.push_back({QByteArrayLiteral("Content-Type"), reply.contentType});
    headers.push_back({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    headers.push_back({QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")});
    headers.push_back({QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY")});
    headers.push_back({QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")});
    headers.push_back({QByteArrayLiteral("Content-Security-Policy"),
                       QByteArrayLiteral("default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                         "connect-src 'self'; form-action 'self'; frame-ancestors 'none'")});
    // HSTS for one year (31536000 s) is sent only when cookies are marked Secure.
    if (m_config.secureCookies())
        headers.push_back({QByteArrayLiteral("Strict-Transport-Security"), QByteArrayLiteral("max-age=31536000")});
    for (const auto &h : reply.headers)
        headers.push_back({h.first, h.second});
    headers.push_back({QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size())});
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto &h : headers)
        responder.writeHeader(h.first, h.second);
    responder.writeBody(reply.body);
}

// Order matters: other methods, assets, /login and /logout are settled before any session lookup,
// so those work without a cookie.
WebReply WebServer::answer(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (!get && !post)
        return errorPage(405, m_texts.text(QStringLiteral("notFound")));

    // mid(8) drops the eight characters of "/assets/", leaving the name looked up in assetTypes.
    if (path.startsWith(QLatin1String("/assets/")))
        return get ? asset(path.mid(8)) : errorPage(405, m_texts.text(QStringLiteral("notFound")));
    if (path == QLatin1String("/login")) {
        if (post)
            return login(request, socket);
        return loginPage(QString(), !passwordAllowed(socket));
    }
    if (path == QLatin1String("/logout"))
        return post ? logout(request) : errorPage(405, m_texts.text(QStringLiteral("notFound")));

    // touch also restarts the idle clock, so every request of a logged-in browser, /live/data
    // included, keeps the session alive.
    const QByteArray token = cookieToken(request);
    const std::optional<WebOperator> op = m_sessions.touch(token);
    // Without a live session, /live/data gets 401 and not a redirect, and an unknown path gets
    // 404. A known page redirects to /login, and a token that was sent but is no longer valid is
    // cleared from the browser.
    if (!op) {
        if (path == QLatin1String("/live/data"))
            return errorPage(401, m_texts.text(QStringLiteral("expired")));
        if (!m_pages->knows(path))
            return errorPage(404, m_texts.text(QStringLiteral("notFound")));
        WebReply r = WebReply::redirect(QByteArrayLiteral("/login"));
        if (!token.isEmpty())
            r.headers.append({QByteArrayLiteral("Set-Cookie"), sessionCookie(QByteArray(), true)});
        return r;
    }
    // Once logged in, only GET reads pages; the error page then carries the operator's layout.
    if (!get)
        return errorPage(405, m_texts.text(QStringLiteral("notFound")), &*op);
    if (path == QLatin1String("/"))
        return WebReply::redirect(QByteArrayLiteral("/live"));
    // The query stays percent-encoded until formQuery, which also reads '+' as a space.
    WebRequest req{path, formQuery(request.url().query(QUrl::FullyEncoded).toLatin1()), *op};
    try {
        const std::optional<WebPage> page = m_pages->pageOf(path);
        if (!page)
            return errorPage(404, m_texts.text(QStringLiteral("notFound")), &*op);
        // pageAllowed weighs the page against the operator's rights and the hotel and
        // reading-instance settings.
        if (!pageAllowed(*page, *op, m_config.hotel, m_config.readingInstance))
            return errorPage(403, m_texts.text(QStringLiteral("forbidden")), &*op);
        return m_pages->answer(req);
    } catch (const BadParameter &e) {
        return errorPage(400, m_texts.text(QStringLiteral("badParameter")).arg(e.name()), &*op);
    } catch (const db::DbError &e) {
        UpisiGresku(QStringLiteral("Web: %1").arg(path), e.message());
        return errorPage(500, m_texts.text(QStringLiteral("dbError")), &*op);
    } catch (const std::exception &e) {
        UpisiGresku(QStringLiteral("Web: %1").arg(path), QString::fromUtf8(e.what()));
        return errorPage(500, m_texts.text(QStringLiteral("dbError")), &*op);
    }
}

// A name outside assetTypes is 404 even if a resource of that name exists; so is a listed one
// whose resource cannot be opened.
WebReply WebServer::asset(const QString &name) const
{
    WebReply r;
    const auto it = assetTypes().find(name);
    QFile file(QStringLiteral(":/web/") + name);
    if (it == assetTypes().end() || !file.open(QIODevice::ReadOnly)) {
        r.status = 404;
        r.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
        r.body = m_texts.text(QStringLiteral("notFound")).toUtf8();
        return r;
    }
    r.contentType = *it;
    r.body = file.readAll();
    return r;
}

WebReply WebServer::loginPage(const QString &message, bool plainRefused, int status)
{
    QVariantMap v;
    v.insert(QStringLiteral("t"), m_texts.map());
    v.insert(QStringLiteral("message"), message);
    v.insert(QStringLiteral("hasMessage"), !message.isEmpty());
    v.insert(QStringLiteral("plainRefused"), plainRefused);
    WebReply r;
    r.status = status;
    r.body = renderPage(QStringLiteral("login.html"), v).toUtf8();
    return r;
}

// The checks run in order: transport, field limits, throttle, then password. A refusal for
// transport or limits is not counted as a failure, and a throttled try is refused before any
// password check, with Retry-After carrying the same seconds.
WebReply WebServer::login(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (!passwordAllowed(socket))
        return loginPage(m_texts.text(QStringLiteral("plainHttp")), true, 403);
    const QUrlQuery form = formQuery(request.body());
    const QString name = form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded).trimmed();
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString address = remoteText(request);
    // An empty name, a name over 64 characters or a password over 256 gets the wrong-login text
    // with status 400.
    if (name.isEmpty() || name.size() > 64 || password.size() > 256)
        return loginPage(m_texts.text(QStringLiteral("loginWrong")), false, 400);

    if (const int wait = m_throttle.waitSeconds(address, name); wait > 0) {
        logLogin(QStringLiteral("prijava odbijena, čeka %1 s").arg(wait), name, address);
        WebReply r = loginPage(m_texts.text(QStringLiteral("loginWait")).arg(wait), false, 429);
        r.headers.append({QByteArrayLiteral("Retry-After"), QByteArray::number(wait)});
        return r;
    }

    std::optional<WebOperator> op;
    try {
        if (name == SupervisorName) {
            if (supervisorPasswordMatches(password))
                op = WebOperator{SupervisorName, SupervisorRights};
        } else {
            OperatorEntry found;
            if (Operators(m_conn).checkPassword(name, password, &found) == Operators::Check::Right)
                op = WebOperator{found.name, found.rights};
        }
    } catch (const std::exception &e) {
        UpisiGresku(QStringLiteral("Web: prijava"), QString::fromUtf8(e.what()));
        return errorPage(500, m_texts.text(QStringLiteral("dbError")));
    }
    // A wrong password counts against both the address and the name. Success clears both counts
    // and opens a session, whose token is set as the cookie on the redirect to /live.
    if (!op) {
        m_throttle.failed(address, name);
        logLogin(QStringLiteral("neuspela prijava"), name, address);
        return loginPage(m_texts.text(QStringLiteral("loginWrong")), false, 401);
    }
    m_throttle.succeeded(address, name);
    // The log gets the name as the check returned it, not the typed one.
    logLogin(QStringLiteral("prijava"), op->name, address);
    WebReply r = WebReply::redirect(QByteArrayLiteral("/live"));
    r.headers.append({QByteArrayLiteral("Set-Cookie"), sessionCookie(m_sessions.open(*op))});
    return r;
}

// touch only finds the name for the log and drops an expired session. The session is closed and
// the cookie cleared whether or not it was live.
WebReply WebServer::logout(const QHttpServerRequest &request)
{
    const QByteArray token = cookieToken(request);
    if (const auto op = m_sessions.touch(token))
        logLogin(QStringLiteral("odjava"), op->name, remoteText(request));
    m_sessions.close(token);
    WebReply r = WebReply::redirect(QByteArrayLiteral("/login"));
    r.headers.append({QByteArrayLiteral("Set-Cookie"), sessionCookie(QByteArray(), true)});
    return r;
}

// With an operator and WebPages, the error goes into the full page layout. Otherwise, as before
// start or without a session, login.html is rendered in its error-only form.
WebReply WebServer::errorPage(int status, const QString &message, const WebOperator *op)
{
    WebReply r;
    r.status = status;
    if (op && m_pages) {
        r.body = m_pages->layout(QString::number(status), QString(), message, *op).toUtf8();
        return r;
    }
    QVariantMap v;
    v.insert(QStringLiteral("t"), m_texts.map());
    v.insert(QStringLiteral("message"), message);
    v.insert(QStringLiteral("hasMessage"), true);
    v.insert(QStringLiteral("errorOnly"), true);
    r.body = renderPage(QStringLiteral("login.html"), v).toUtf8();
    return r;
}

} // namespace velmora::web
