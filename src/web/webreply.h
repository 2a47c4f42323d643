#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <stdexcept>

namespace velmora::web {

// One answer of the server before it is written to the socket.
struct WebReply
{
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static WebReply redirect(const QByteArray &location)
    {
        WebReply r;
        r.status = 303;
        r.headers.append({QByteArrayLiteral("Location"), location});
        return r;
    }
};

// A query parameter that cannot be used: the page answers 400 and names it.
class BadParameter : public std::runtime_error
{
public:
    explicit BadParameter(const QString &name) : std::runtime_error(name.toStdString()), m_name(name) {}
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// The parameters of a request (query string or form), '+' read as a blank
// the way browsers send forms.
QUrlQuery formQuery(const QByteArray &encoded);

} // namespace velmora::web
