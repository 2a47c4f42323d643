#pragma once

#include "core/tariff/tariffindex.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
class Statement;
} // namespace db

// The price list joined with its zones, in IDRec order (rows whose zone
// does not exist are left out, as pricing never sees them).  Throws
// db::DbError.
std::vector<PriceListRow> loadPriceList(db::Connection &conn);
// The columns of one price-list row joined with its zone, for queries that
// add their own WHERE/ORDER BY, and the row read from such a query.
extern const char *const PriceListSelect;
PriceListRow readPriceListRow(const db::Statement &st);
// Package rows ordered by IdPoz, then ID; all packages or one.  Throws
// db::DbError.
std::vector<PackageRow> loadPackages(db::Connection &conn, std::optional<int> package = std::nullopt);
// Reads one package row from a statement over PozivGateway.
PackageRow packageRowFrom(const db::Statement &st);

// Process-wide in-memory copy of the tariff tables.  It is rebuilt before
// the next priced call whenever the database's data changed: a commit of
// another connection (the file's data version) or an edit of this process
// (the editors call invalidate() after they write).  An edit therefore
// counts from the next priced call, as if every call read the tables.
// Code that replaces the database file under an open program (compaction,
// restore of a copy) calls invalidate() too.
class TariffCache final
{
public:
    // Marks the copy stale; the next priced call reloads it.
    static void invalidate();

    // The current index for this connection's database; on a load error
    // the error is reported and an empty index is used until a later call
    // loads successfully.
    static TariffIndex &index(db::Connection &conn);
    // How often the copy was loaded (for tests and diagnostics).
    static int loads() { return instance().m_loads; }

    // A run of calls priced in one go (the records of one timer tick): the
    // file's data version is read once when the batch starts instead of
    // before every call, which is most of a call's cost.  Edits of this
    // process (invalidate()) still count from the next call.
    class Batch final
    {
    public:
        explicit Batch(db::Connection &conn);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

private:
    TariffCache() = default;
    // The one copy; reached only through the static interface above.
    static TariffCache &instance();
    TariffIndex &indexFor(db::Connection &conn);

    int m_batchDepth = 0;

    std::unique_ptr<TariffIndex> m_index;
    const db::Connection *m_conn = nullptr;
    QString m_path;
    qint64 m_dataVersion = -1;
    quint64 m_generation = 0;
    bool m_valid = false;
    int m_loads = 0;
};

// The calendar lookup shared by the peak rule and the package pricing: the
// last date looked up and whether it is a non-working day.  It holds as long
// as the tariff data do: a calendar edit (which calls
// TariffCache::invalidate()) or another connection's commit counts from the
// next priced call, as for the price list.
class CalendarCache final
{
public:
    // Throws db::DbError when the lookup fails.
    static bool isNonWorkingDay(db::Connection &conn, const QDate &date);
    // How many lookups went to the database (for tests).
    static int lookups();
};

// The tariff data of a database as pricing reads it: the cached index and
// the calendar cache.
class DatabaseTariffSource final : public TariffSource
{
public:
    explicit DatabaseTariffSource(db::Connection &conn) : m_conn(conn), m_index(TariffCache::index(conn)) {}

    const PriceListRow *findPrefix(QStringView digits) override { return m_index.findPrefix(digits); }
    std::span<const PackageRow> packageRows(int package, QStringView prefix) override
    {
        return m_index.packageRows(package, prefix);
    }
    bool isNonWorkingDay(const QDate &date) override { return CalendarCache::isNonWorkingDay(m_conn, date); }

private:
    db::Connection &m_conn;
    TariffIndex &m_index;
};

} // namespace velmora
