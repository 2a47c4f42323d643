#pragma once

#include "web/webaccess.h"
#include "web/webconfig.h"
#include "web/webreply.h"
#include "web/webtexts.h"

#include <QDate>
#include <QDateTime>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velmora::db {
class Connection;
}

namespace velmora::web {

class LinkState;
struct WebRequest;

// The pages of the web view, rendered on the server from the templates
// compiled in (":/web/"), read over the server's own connection through the
// same core queries as the desk's windows.  Nothing here writes.  A
// parameter that cannot be used throws BadParameter; database faults throw
// db::DbError (the server answers 400 and 500).
class WebPages final
{
public:
    WebPages(db::Connection &conn, const WebTexts &texts, const WebConfig &config, std::shared_ptr<LinkState> link);

    // The page a path belongs to (its access rule); none for an unknown path.
    static std::optional<WebPage> pageOf(const QString &path);
    static bool knows(const QString &path) { return path == QLatin1String("/") || pageOf(path).has_value(); }

    WebReply answer(const WebRequest &request);
    // The frame of every page: the menu of the pages the operator may open,
    // the title, an optional message and the content.
    QString layout(const QString &title, const QString &content, const QString &message, const WebOperator &op,
                   const QString &current = QString(), const QString &script = QString()) const;

    // Rows of a page, and calls in a downloaded file at most.
    static constexpr int PageRows = 100;
    static constexpr int FileRows = 20000;
    static constexpr int MaxPages = 200;

private:
    WebReply page(const WebRequest &request, WebPage page, const QString &title, const QVariantMap &content,
                  const QString &script = QString()) const;
    WebReply live(const WebRequest &request);
    WebReply liveData(const WebRequest &request);
    WebReply outgoing(const WebRequest &request);
    WebReply outgoingFile(const WebRequest &request, const QString &kind);
    WebReply incoming(const WebRequest &request);
    WebReply internal(const WebRequest &request);
    WebReply summary(const WebRequest &request);
    WebReply hotel(const WebRequest &request);
    WebReply room(const WebRequest &request);
    WebReply alarms(const WebRequest &request);

    QVariantMap texts() const;
    QString t(const char *key) const { return m_texts.text(QString::fromLatin1(key)); }

    db::Connection &m_conn;
    const WebTexts &m_texts;
    const WebConfig &m_config;
    std::shared_ptr<LinkState> m_link;

    // The day's totals of the live page, read again only when a call was
    // booked since (or the day changed).
    struct DayTotals
    {
        QDate day;
        qint64 lastId = -1;
        QByteArray json; // "count", "total", "lines", "extensions"
    };
    DayTotals m_day;
};

// Reading the parameters of a request: each throws BadParameter for a
// value it cannot use, and for a parameter the page does not know.
class WebParams final
{
public:
    WebParams(const QUrlQuery &query, const QStringList &known);
    bool has(const QString &name) const;
    // Text of at most maxLength characters without control characters.
    QString text(const QString &name, int maxLength = 30) const;
    // "yyyy-MM-dd" (a date field) or "dd.MM.yyyy"; the default when absent.
    QDate date(const QString &name, const QDate &fallback) const;
    int integer(const QString &name, int fallback, int min, int max) const;
    QString choice(const QString &name, const QStringList &allowed) const; // the first when absent

private:
    QUrlQuery m_query;
};

} // namespace velmora::web
