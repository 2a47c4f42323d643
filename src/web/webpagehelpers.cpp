/*
 * Builds the maps and lists that the page templates are filled with, and reads the Direktne table
 * to label outside lines. cell, column, option, field and selectField each build one map, and
 * table assembles them with an optional heading and foot. encodeQuery builds the query strings of
 * links. outsideLineNumbers and lineOptions both run the same Direktne query ordered by Linija:
 * one maps trimmed codes to numbers, the other builds the choices of a line filter.
 */
#include "web/webpagehelpers.h"

#include "core/db/database.h"

#include <QUrl>

namespace velmora::web::pagehelpers {

QVariantMap cell(const QString &text, bool right, const QString &href)
{
    QVariantMap c{{QStringLiteral("text"), text}};
    if (right)
        c.insert(QStringLiteral("right"), true);
    // A cell gets an href only for a non-empty link, so cells without a link carry no href key.
    if (!href.isEmpty())
        c.insert(QStringLiteral("href"), href);
    return c;
}

QVariantMap column(const QString &label, bool right)
{
    QVariantMap c{{QStringLiteral("label"), label}};
    if (right)
        c.insert(QStringLiteral("right"), true);
    return c;
}

QVariantMap table(const QString &id, const QString &heading, const QVariantList &columns, const QVariantList &rows,
                  const QVariantList &foot)
{
    // id, columns and rows are always present. heading and foot each add a matching has* flag next
    // to the value, and the template tests that flag.
    QVariantMap t{{QStringLiteral("id"), id}, {QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
    if (!heading.isEmpty()) {
        t.insert(QStringLiteral("heading"), heading);
        t.insert(QStringLiteral("hasHeading"), true);
    }
    if (!foot.isEmpty()) {
        t.insert(QStringLiteral("foot"), foot);
        t.insert(QStringLiteral("hasFoot"), true);
    }
    return t;
}

QVariantMap field(const QString &label, const QString &name, const QString &value, const QString &type, int size)
{
    QVariantMap f{{QStringLiteral("label"), label},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("value"), value},
                  {QStringLiteral("type"), type}};
    // A size of zero or below leaves the key out. A size is stored as text, so 6 becomes "6".
    if (size > 0)
        f.insert(QStringLiteral("size"), QString::number(size));
    return f;
}

QVariantMap option(const QString &value, const QString &label, bool selected)
{
    QVariantMap o{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    if (selected)
        o.insert(QStringLiteral("selected"), true);
    return o;
}

QVariantMap selectField(const QString &label, const QString &name, const QVariantList &options)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("name"), name},
            {QStringLiteral("isSelect"), true},
            {QStringLiteral("options"), options}};
}

QString encodeQuery(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &item : items) {
        // Only values are percent-encoded, and names are used as given. For example, {{"room","12
        // A"},{"x",""}} gives "room=12%20A", and an all-empty list gives an empty string.
        if (!item.second.isEmpty())
            parts.append(item.first + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    }
    return parts.join(u'&');
}

QHash<QString, QString> outsideLineNumbers(db::Connection &conn)
{
    QHash<QString, QString> numbers;
    db::Statement q = conn.prepare(QStringLiteral("SELECT Linija, Broj FROM Direktne ORDER BY Linija"));
    while (q.next()) {
        const QString code = q.text(0).trimmed();
        // The first row for each trimmed code wins. A later row with the same code, or one that
        // differs only by blanks, is ignored.
        if (!numbers.contains(code))
            numbers.insert(code, q.text(1).trimmed());
    }
    return numbers;
}

QVariantList lineOptions(db::Connection &conn, const QString &selected, const QString &all)
{
    // The "all" choice has the empty value and is marked selected exactly when nothing is
    // selected.
    QVariantList options{option(QString(), all, selected.isEmpty())};
    db::Statement q = conn.prepare(QStringLiteral("SELECT Linija, Broj FROM Direktne ORDER BY Linija"));
    while (q.next()) {
        const QString code = q.text(0); // as Log.CO holds it
        const QString number = q.text(1).trimmed();
        // The label falls back to the raw code when the number is blank. A choice is marked only
        // when selected equals the untrimmed code exactly.
        options.append(option(code, number.isEmpty() ? code : number, code == selected));
    }
    return options;
}

} // namespace velmora::web::pagehelpers
