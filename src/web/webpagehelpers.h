#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace velmora::db {
class Connection;
}

// The pieces the page templates are filled with (content.html): cells,
// columns, tables and filter fields.  A key is set only when it has a
// value, since a Mustache section shows for any value that is there.
namespace velmora::web::pagehelpers {

QVariantMap cell(const QString &text, bool right = false, const QString &href = QString());
QVariantMap column(const QString &label, bool right = false);
QVariantMap table(const QString &id, const QString &heading, const QVariantList &columns, const QVariantList &rows,
                  const QVariantList &foot = {});
QVariantMap field(const QString &label, const QString &name, const QString &value, const QString &type, int size = 0);
QVariantMap option(const QString &value, const QString &label, bool selected);
QVariantMap selectField(const QString &label, const QString &name, const QVariantList &options);
// The outside lines as choices (value: the code booked in Log.CO, label: the
// line's number), "all" first with the empty value.  Throws db::DbError.
QVariantList lineOptions(db::Connection &conn, const QString &selected, const QString &all);
// "a=1&b=2" with every value percent-encoded (a '+' too, which forms read
// as a blank); empty values are left out.
QString encodeQuery(const QList<QPair<QString, QString>> &items);
// Code -> number of the lines of Direktne.  Throws db::DbError.
QHash<QString, QString> outsideLineNumbers(db::Connection &conn);

} // namespace velmora::web::pagehelpers
