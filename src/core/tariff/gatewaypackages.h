#pragma once

#include "core/foundation/money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
}

// One row of another provider's package (PozivGateway) as its editor
// shows it.
struct GatewayRow
{
    qint64 id = 0;
    QString origin; // package name
    int oznakaGrupe = 0;
    QString idPoz;
    QString nazPoz;
    int vremeOd = 0;
    int vremeDo = 1440;
    bool vikend = false;
    Money cena;
    int vremeSekund = 0;
    int minVreme = 0;
    Money start;
};

// Minutes after midnight as "HH:MM", and back; nullopt for a text that is
// no time of day between 00:00 and 24:00.
QString minutesText(int minutes);
std::optional<int> minutesFromText(const QString &text);

// The package grid: running number, prefix, group, from, to, price, unit,
// start, minimum time, "True"/"False" (hidden), mark, id (hidden).
QStringList gatewayGridRow(int number, const GatewayRow &row);

// The editor's fields as typed.
struct GatewayInput
{
    QString prefix;
    QString group;
    QString from;
    QString to;
    QString price;
    QString unit;
    QString minTime;
    QString start;
    bool weekend = false;
};
// The row to store, or nullopt when the input is not complete (the editor
// then does nothing).
std::optional<GatewayRow> gatewayRowFromInput(const GatewayInput &input);

// One row of the take-over grid: a prefix of the fixed-network price list
// as a per-minute row of a package.
struct TakeOverRow
{
    QString name;   // the destination without "@"
    QString prefix; // with the added text in front and the first characters removed
    QString price;  // "#,##0.00" per minute; empty for a fixed impulse count
    Money start;
};

// Reading and writing the packages.  Every call throws db::DbError; writes
// run in the caller's transaction.
class GatewayPackages final
{
public:
    explicit GatewayPackages(db::Connection &conn) : m_conn(conn) {}

    QStringList names();
    // The rows of the package of that name, by prefix.
    std::vector<GatewayRow> rows(const QString &name);
    std::optional<GatewayRow> find(qint64 id);
    // The number of the package of that name, or the largest number + 1
    // (1 in an empty table) for a new one.
    int numberFor(const QString &name);
    void rename(int number, const QString &name);
    // Adds the row (id 0) under the package or changes the row id.
    void store(const GatewayRow &row);
    void remove(qint64 id);
    int prefixWidth();
    int groupWidth();

    // The price list as rows to take over: `cut` first characters removed
    // from each prefix, `add` put in front, only prefixes that begin with
    // `filter`; prices per minute at the impulse price.
    std::vector<TakeOverRow> takeOverRows(const QString &filter, int cut, const QString &add, Money impulsePrice);
    // Adds the rows to the package: a prefix the package has is skipped,
    // or with `overwrite` replaces all its rows.  Returns the rows added.
    int takeOver(const QString &name, const std::vector<TakeOverRow> &rows, bool overwrite);

private:
    db::Connection &m_conn;
};

} // namespace velmora
