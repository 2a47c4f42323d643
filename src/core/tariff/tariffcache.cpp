/*
 * Keeps the joined price list and the package rows in memory as one TariffIndex, and remembers the
 * last working-day answer of the calendar. indexFor reloads when the connection, its path, its
 * data version or the process-wide generation changes; invalidate bumps the generation after this
 * process's own edits. While a Batch is alive, the data-version query is skipped. CalendarCache
 * keeps one date's answer keyed on path, generation and load count, so any index reload also
 * discards it.
 */
#include "tariffcache.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/tariff/duration.h"

namespace velmora {

namespace {

// Starts at 1 while a fresh CalendarEntry holds 0, so the first calendar lookup always queries.
quint64 g_generation = 1;

struct CalendarEntry
{
    QString path;
    QDate date;
    bool nonWorking = false;
    // The tariff data the answer was read with: an edit of this process
    // (invalidate()) or another connection's commit (a reload) makes it stale.
    quint64 generation = 0;
    int loads = 0;
};
CalendarEntry g_calendar;
int g_calendarLookups = 0;

int intOr(const db::Statement &st, int index, int fallback)
{
    return st.isNull(index) ? fallback : int(st.integer(index));
}

} // namespace

// The inner join leaves out price-list rows whose zone does not exist. Callers append their own
// clauses, hence the trailing space.
const char *const PriceListSelect =
    "SELECT Tarifiranje.IDRec, Tarifiranje.Pozivni, Tarifiranje.Naziv, Tarifiranje.OznakaTarife, "
    "Tarifiranje.StartPrice, Tarif.SecPoImp, Tarif.SecPoImpSlabSaobracaj, Tarif.MinVreme "
    "FROM Tarifiranje INNER JOIN Tarif ON Tarifiranje.OznakaTarife = Tarif.IDTAR ";

// The column positions follow PriceListSelect. hasSecPoImpSlab tells a stored off-peak interval
// from a NULL one, since both would otherwise read as 0.
PriceListRow readPriceListRow(const db::Statement &st)
{
    PriceListRow r;
    r.idRec = st.integer(0);
    r.pozivni = st.text(1);
    r.naziv = st.text(2);
    r.oznakaTarife = st.text(3);
    r.startPrice = st.isNull(4) ? Money() : st.money(4);
    r.secPoImp = st.isNull(5) ? 0.0f : float(st.real(5));
    r.hasSecPoImpSlab = !st.isNull(6);
    r.secPoImpSlab = r.hasSecPoImpSlab ? float(st.real(6)) : 0.0f;
    r.minVreme = intOr(st, 7, 0);
    return r;
}

std::vector<PriceListRow> loadPriceList(db::Connection &conn)
{
    db::Statement st =
        conn.prepare(QString::fromLatin1(PriceListSelect) + QStringLiteral("ORDER BY Tarifiranje.IDRec"));
    std::vector<PriceListRow> rows;
    while (st.next())
        rows.push_back(readPriceListRow(st));
    return rows;
}

PackageRow packageRowFrom(const db::Statement &st)
{
    PackageRow r;
    r.id = st.integer(0);
    r.oznakaGrupe = intOr(st, 1, 0);
    r.idPoz = st.text(2);
    r.nazPoz = st.text(3);
    r.vremeOd = intOr(st, 4, 0);
    r.vremeDo = intOr(st, 5, 0);
    r.vikend = !st.isNull(6) && st.truth(6);
    r.cena = st.isNull(7) ? Money() : st.money(7);
    r.vremeSekund = intOr(st, 8, 0);
    r.minVreme = intOr(st, 9, 0);
    r.start = st.isNull(10) ? Money() : st.money(10);
    return r;
}

std::vector<PackageRow> loadPackages(db::Connection &conn, std::optional<int> package)
{
    const QString columns = QStringLiteral(
        "SELECT ID, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, VremeSekund, MinVreme, Start "
        "FROM PozivGateway ");
    // With a package, only its rows are loaded, ordered by IdPoz then ID; without one, every row
    // is loaded, ordered by group first.
    db::Statement st = package ? conn.prepare(columns + QStringLiteral("WHERE OznakaGrupe = ? ORDER BY IdPoz, ID"))
                               : conn.prepare(columns + QStringLiteral("ORDER BY OznakaGrupe, IdPoz, ID"));
    if (package)
        st.bind(1, *package);
    std::vector<PackageRow> rows;
    while (st.next())
        rows.push_back(packageRowFrom(st));
    return rows;
}

TariffCache &TariffCache::instance()
{
    static TariffCache cache;
    return cache;
}

void TariffCache::invalidate()
{
    ++g_generation;
}

// Loads or validates the index once on entry; later indexFor calls inside the batch take the
// shortcut. Nested batches just deepen the count.
TariffCache::Batch::Batch(db::Connection &conn)
{
    TariffCache &cache = instance();
    cache.indexFor(conn);
    ++cache.m_batchDepth;
}

TariffCache::Batch::~Batch()
{
    --instance().m_batchDepth;
}

TariffIndex &TariffCache::index(db::Connection &conn)
{
    return instance().indexFor(conn);
}

TariffIndex &TariffCache::indexFor(db::Connection &conn)
{
    // This shortcut skips the data-version check, so a commit on another connection during a batch
    // is not seen until the batch ends.
    if (m_batchDepth > 0 && m_valid && m_index && m_conn == &conn && m_generation == g_generation &&
        m_path == conn.path())
        return *m_index;

    // Stays -1 if the version query fails. Because fresh requires version >= 0, and m_valid is
    // then false, every later call reloads.
    qint64 version = -1;
    try {
        version = conn.dataVersion();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function TariffCache"), e.code(), e.message());
    }
    const bool fresh = m_valid && m_index && m_conn == &conn && m_path == conn.path() && m_dataVersion == version &&
                       m_generation == g_generation && version >= 0;
    if (fresh)
        return *m_index;

    m_conn = &conn;
    m_path = conn.path();
    m_dataVersion = version;
    m_generation = g_generation;
    // Counted even when the load fails; CalendarCache compares this count to drop its answer after
    // any reload.
    ++m_loads;
    try {
        m_index = std::make_unique<TariffIndex>(loadPriceList(conn), loadPackages(conn));
        m_valid = version >= 0;
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function TariffCache"), e.code(), e.message());
        // After an error the index is empty, so lookups find nothing rather than old rows.
        m_index = std::make_unique<TariffIndex>();
        m_valid = false;
    }
    return *m_index;
}

bool CalendarCache::isNonWorkingDay(db::Connection &conn, const QDate &date)
{
    // Cache hit only for a valid, same date on the same database path, with no invalidate and no
    // index reload since.
    if (g_calendar.date == date && g_calendar.date.isValid() && g_calendar.path == conn.path() &&
        g_calendar.generation == g_generation && g_calendar.loads == TariffCache::loads())
        return g_calendar.nonWorking;
    // Counts queries actually run, not cache hits.
    ++g_calendarLookups;
    // A day is matched as a range so a stored "YYYY-MM-DD" and a stored
    // "YYYY-MM-DD 00:00:00" are both found.
    db::Statement &st =
        conn.cached(QStringLiteral("SELECT RadniDan FROM Kalendar WHERE Datum >= ? AND Datum < ? ORDER BY ID"));
    st.reset();
    st.bind(1, date.toString(u"yyyy-MM-dd"));
    st.bind(2, date.addDays(1).toString(u"yyyy-MM-dd"));
    bool nonWorking = false;
    // Only the first row by ID counts. No row, or a NULL RadniDan, means a working day; a false
    // RadniDan means a non-working day.
    if (st.next())
        nonWorking = !st.isNull(0) && !st.truth(0);
    // Reset again after reading, because the cached statement is shared with later calls.
    st.reset();
    g_calendar = {conn.path(), date, nonWorking, g_generation, TariffCache::loads()};
    return nonWorking;
}

int CalendarCache::lookups()
{
    return g_calendarLookups;
}

} // namespace velmora
