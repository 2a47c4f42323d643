/*
 * Keeps the web sessions and the login throttle in memory. open makes a token, touch checks it and
 * restarts its idle clock, and close ends it. LoginThrottle counts failures per address and per
 * lower-case name, and waitOf turns a count into the seconds to wait.
 */
#include "web/websessions.h"

#include <sodium.h>

#include <stdexcept>

namespace velmora::web {

QByteArray WebSessions::open(const WebOperator &op, const QDateTime &now)
{
    // Expired sessions are dropped at each login, so abandoned ones do not pile up.
    dropExpired(now);
    if (sodium_init() < 0)
        throw std::runtime_error("no random source");
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    const QByteArray token = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    m_sessions.insert(token, {op, now});
    return token;
}

std::optional<WebOperator> WebSessions::touch(const QByteArray &token, const QDateTime &now)
{
    const auto it = m_sessions.find(token);
    if (token.isEmpty() || it == m_sessions.end())
        return std::nullopt;
    // An idle time equal to m_idleSeconds already counts as expired: with 15 minutes, a request
    // exactly 900 s after the last use fails.
    if (it->lastUse.secsTo(now) >= m_idleSeconds) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastUse = now;
    return it->op;
}

void WebSessions::close(const QByteArray &token)
{
    m_sessions.remove(token);
}

void WebSessions::dropExpired(const QDateTime &now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->lastUse.secsTo(now) >= m_idleSeconds)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

int LoginThrottle::waitOf(const Failures &f, const QDateTime &now)
{
    if (f.count < FreeTries)
        return 0;
    // A count of 3 waits 1 s, 4 waits 2 s and 5 waits 4 s; from 12 on, the 512 s is capped at 300.
    // The shift stops at 16 so a large count cannot overflow.
    const int wait = qMin(MaxWaitSeconds, 1 << qMin(f.count - FreeTries, 16));
    const qint64 passed = f.last.secsTo(now);
    return passed >= wait ? 0 : int(wait - passed);
}

int LoginThrottle::waitSeconds(const QString &address, const QString &name, const QDateTime &now) const
{
    return qMax(waitOf(m_byAddress.value(address), now), waitOf(m_byName.value(name.toLower()), now));
}

void LoginThrottle::failed(const QString &address, const QString &name, const QDateTime &now)
{
    // operator[] creates both entries on the first failure.
    for (Failures *f : {&m_byAddress[address], &m_byName[name.toLower()]}) {
        ++f->count;
        f->last = now;
    }
}

void LoginThrottle::succeeded(const QString &address, const QString &name)
{
    m_byName.remove(name.toLower());
    m_byAddress.remove(address);
}

} // namespace velmora::web
