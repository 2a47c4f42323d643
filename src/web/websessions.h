#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace velmora::web {

// Who a session belongs to.
struct WebOperator
{
    QString name;
    int rights = 0;
};

// The sessions of the web view: a random token (the cookie) per login,
// ended by logout or after the idle time without a request.  Only the
// server's thread uses it.
class WebSessions final
{
public:
    explicit WebSessions(int idleMinutes) : m_idleSeconds(qMax(1, idleMinutes) * 60) {}

    // A new session; returns its token (43 URL-safe characters from 32
    // random bytes).
    QByteArray open(const WebOperator &op, const QDateTime &now = QDateTime::currentDateTimeUtc());
    // The operator of a live session, whose idle clock starts again; none
    // for an unknown, ended or expired token (an expired one is dropped).
    std::optional<WebOperator> touch(const QByteArray &token, const QDateTime &now = QDateTime::currentDateTimeUtc());
    void close(const QByteArray &token);
    int count() const { return int(m_sessions.size()); }
    int idleSeconds() const { return m_idleSeconds; }

private:
    struct Session
    {
        WebOperator op;
        QDateTime lastUse;
    };
    void dropExpired(const QDateTime &now);

    int m_idleSeconds;
    QHash<QByteArray, Session> m_sessions;
};

// Slows the guessing of passwords: after FreeTries failed logins from one
// address, or for one name, further tries of that address or name are
// refused for a wait that doubles with each failure (1 s, 2 s, 4 s ... at
// most MaxWaitSeconds).  A successful login clears the name's count.
class LoginThrottle final
{
public:
    static constexpr int FreeTries = 3;
    static constexpr int MaxWaitSeconds = 300;

    // Seconds to wait before this address may try this name; 0: try now.
    int waitSeconds(const QString &address, const QString &name,
                    const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    void failed(const QString &address, const QString &name, const QDateTime &now = QDateTime::currentDateTimeUtc());
    void succeeded(const QString &address, const QString &name);

private:
    struct Failures
    {
        int count = 0;
        QDateTime last;
    };
    static int waitOf(const Failures &f, const QDateTime &now);

    QHash<QString, Failures> m_byAddress;
    QHash<QString, Failures> m_byName; // by the name in lower case
};

} // namespace velmora::web
