#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/db/tablerebuild.h"

#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/settingkeys.h"

#include <sqlcipher/sqlite3.h>

#include <functional>

namespace velmora::db {

namespace {

// One run of the upgrade: every statement runs under the same handler, which
// reports a failure and lets the upgrade go on with the next one.
class Upgrade final
{
public:
    explicit Upgrade(Connection &conn) : m_conn(conn) {}

    bool changed() const { return m_changed; }

    // Runs a piece of the upgrade; false when it failed (already reported).
    bool guarded(const std::function<void()> &work)
    {
        try {
            work();
            return true;
        } catch (const DbError &e) {
            ReportErrorLabel(QStringLiteral("Subroutine UpdateTables"), e.code(), e.message());
            return false;
        }
    }

    void requireTable(const QString &table)
    {
        if (!m_conn.PostojiTabela(table))
            throw DbError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    }

    // A missing column is added with its type and filled, both or neither.
    void addColumn(const QString &table, const QString &column, const QString &type, bool counts,
                   const std::function<void()> &fill = {})
    {
        guarded([&] {
            if (!m_conn.NedostajeKolona(table, column))
                return;
            Transaction transaction(m_conn);
            m_conn.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
            if (fill)
                fill();
            transaction.commit();
            m_changed = m_changed || counts;
        });
    }

    void createTable(const QString &table, bool counts)
    {
        guarded([&] {
            if (m_conn.PostojiTabela(table))
                return;
            m_conn.exec(createTableStatement(table));
            m_changed = m_changed || counts;
        });
    }

    // A counter key in front of the existing columns, numbering the rows in
    // their stored order.
    void addCounter(const QString &table, const QString &column, bool counts)
    {
        guarded([&] {
            if (!m_conn.NedostajeKolona(table, column))
                return;
            QList<RebuildColumn> columns = tableColumns(m_conn, table);
            RebuildColumn key;
            key.name = column;
            key.type = Dialect::integer();
            key.primaryKey = true;
            key.autoIncrement = true;
            columns.prepend(key);
            rebuildTable(m_conn, table, columns);
            m_changed = m_changed || counts;
        });
    }

    // Makes a column's text width equal to that of the reference column of Log.
    void align(const QString &table, const QString &column, const QString &reference, bool counts)
    {
        guarded([&] {
            requireTable(QStringLiteral("Log"));
            requireTable(table);
            const int width = m_conn.declaredWidth(QStringLiteral("Log"), reference);
            if (width <= 0 || m_conn.declaredWidth(table, column) == width)
                return;
            if (alterColumnType(m_conn, table, column, Dialect::text(width)))
                m_changed = m_changed || counts;
        });
    }

    void exec(const QString &sql)
    {
        guarded([&] { m_conn.exec(sql); });
    }

    Connection &conn() { return m_conn; }

private:
    Connection &m_conn;
    bool m_changed = false;
};

struct AlignPair
{
    const char *table;
    const char *column;
    const char *reference;
    bool counts;
};

// The order in which the related widths are aligned.  The extension columns
// of the cabin, internal-call, room, message and shift tables come first in
// a pass that does not count; the later pass finds them equal.
const AlignPair AlignOrder[] = {
    {"Incoming", "Lokal", "Lokal", true},       {"Incoming", "CO", "CO", true},
    {"Incoming", "Transfer", "Transfer", true}, {"Incoming", "Broj", "Broj", true},
    {"Incoming", "Trajanje", "Trajanje", true}, {"Incoming", "Soba", "Soba", true},
    {"Govornice", "Lokal", "Lokal", false},     {"InternalCall", "Lokal", "Lokal", false},
    {"LokalSoba", "Ext", "Lokal", false},       {"PorukeSaCentrale", "Lokal", "Lokal", false},
    {"Smena", "Lokal", "Lokal", false},         {"InternalCall", "Lokal", "Lokal", true},
    {"InternalCall", "Soba", "Soba", true},     {"InternalCall", "Destination", "Lokal", true},
    {"InternalCall", "DestSoba", "Soba", true}, {"InternalCall", "Trajanje", "Trajanje", true},
    {"Direktne", "Linija", "CO", true},         {"LokalSoba", "Ext", "Lokal", true},
    {"LokalSoba", "Room", "Soba", true},        {"PorukeSaCentrale", "Lokal", "Lokal", true},
    {"PorukeSaCentrale", "Soba", "Soba", true}, {"Govornice", "Lokal", "Lokal", true},
};

void setZero(Connection &conn, const char *table, const char *column)
{
    conn.prepare(QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(table), QLatin1String(column)))
        .bind(1, qint64(0))
        .run();
}

} // namespace

bool UpdateTables(Connection &conn)
{
    Upgrade up(conn);
    const QString log = QStringLiteral("Log");

    // 1. The report staging table starts empty on every run.
    up.guarded([&] {
        if (conn.PostojiTabela(QStringLiteral("TableStampa")))
            conn.exec(QStringLiteral("DROP TABLE TableStampa"));
    });
    up.exec(createTableStatement(QStringLiteral("TableStampa")));

    // 2. Pulse counts stored as numbers.
    if (keys::run::NumericPulses.on()) {
        up.guarded([&] {
            QList<RebuildColumn> columns = tableColumns(conn, log);
            bool convert = false;
            for (RebuildColumn &c : columns) {
                if (c.name.compare(QLatin1String("Impuls"), Qt::CaseInsensitive) == 0 &&
                    c.type.startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive)) {
                    c.type = Dialect::integer();
                    c.defaultValue.clear();
                    c.source = QStringLiteral("CAST(%1 AS INTEGER)").arg(quoteName(c.name));
                    convert = true;
                }
            }
            if (convert)
                rebuildTable(conn, log, columns);
        });
    }

    // 3. Outside-line pricing columns.
    const QString direktne = QStringLiteral("Direktne");
    up.addColumn(direktne, QStringLiteral("CenaImp"), Dialect::money(), true, [&] {
        // The shared pulse price for new columns is never set: lines start at 0.
        conn.prepare(QStringLiteral("UPDATE Direktne SET CenaImp = ?")).bind(1, Money()).run();
    });
    up.addColumn(direktne, QStringLiteral("Start"), Dialect::money(), true,
                 [&] { setZero(conn, "Direktne", "Start"); });
    up.addColumn(direktne, QStringLiteral("Tarifiranje"), Dialect::integer(), true,
                 [&] { setZero(conn, "Direktne", "Tarifiranje"); });
    up.addColumn(direktne, QStringLiteral("FaktorCene"), Dialect::real(), true,
                 [&] { conn.prepare(QStringLiteral("UPDATE Direktne SET FaktorCene = ?")).bind(1, 1.0).run(); });
    up.addColumn(direktne, QStringLiteral("TarifniPaket"), Dialect::integer(), true,
                 [&] { setZero(conn, "Direktne", "TarifniPaket"); });
    up.addColumn(direktne, QStringLiteral("Seconds_Ignore"), Dialect::integer(), true,
                 [&] { setZero(conn, "Direktne", "Seconds_Ignore"); });

    // 4. Outside-line names up to 20 characters.
    int lineWidth = 0;
    const bool checked = up.guarded([&] {
        up.requireTable(direktne);
        lineWidth = conn.declaredWidth(direktne, QStringLiteral("Linija"));
    });
    if (!checked || lineWidth < 20) {
        const QString wide = Dialect::text(20);
        up.guarded([&] { alterColumnType(conn, direktne, QStringLiteral("Linija"), wide); });
        up.guarded([&] { alterColumnType(conn, log, QStringLiteral("CO"), wide); });
        up.guarded([&] { alterColumnType(conn, QStringLiteral("Incoming"), QStringLiteral("CO"), wide); });
    }

    // 5. Account code, tariff kind and source of a call.
    up.addColumn(log, QStringLiteral("AccCode"), Dialect::text(10), true,
                 [&] { conn.prepare(QStringLiteral("UPDATE Log SET AccCode = ?")).bind(1, QStringLiteral("")).run(); });
    up.addColumn(log, QStringLiteral("TarifaVrsta"), Dialect::text(1), true);
    up.addColumn(log, QStringLiteral("SourceId"), Dialect::integer(), true);

    // 6. Account codes, other providers' packages, internal calls.
    up.createTable(QStringLiteral("Account"), true);
    up.createTable(QStringLiteral("PozivGateway"), true);
    up.guarded([&] {
        const QString gateway = QStringLiteral("PozivGateway");
        if (!conn.PostojiTabela(gateway) || conn.NedostajeKolona(gateway, QStringLiteral("IdPoz")))
            return;
        const int width = conn.declaredWidth(gateway, QStringLiteral("IdPoz"));
        if (width > 0 && width <= 9)
            alterColumnType(conn, gateway, QStringLiteral("IdPoz"), Dialect::text(10));
    });
    up.createTable(QStringLiteral("InternalCall"), true);

    // 7. Keys, billing-link mark, ringing time, cabin call key, report note,
    // tariff minimum time and off-peak pulse length.
    const QString incoming = QStringLiteral("Incoming");
    up.addCounter(log, QStringLiteral("ID"), true);
    up.addColumn(log, QStringLiteral("ZapisPoslat"), Dialect::boolean() + QStringLiteral(" DEFAULT 0"), true);
    up.addColumn(incoming, QStringLiteral("Ring"), Dialect::text(8), true);
    up.addCounter(incoming, QStringLiteral("ID"), true);
    up.addColumn(QStringLiteral("Temp"), QStringLiteral("ZapisId"), Dialect::integer(), true);
    up.addColumn(QStringLiteral("Vlasnik"), QStringLiteral("Napomena"), Dialect::longText(), true);
    up.addColumn(QStringLiteral("Tarif"), QStringLiteral("MinVreme"), Dialect::integer() + QStringLiteral(" DEFAULT 0"),
                 true, [&] { setZero(conn, "Tarif", "MinVreme"); });
    up.addColumn(QStringLiteral("Tarif"), QStringLiteral("SecPoImpSlabSaobracaj"), Dialect::real(), true, [&] {
        conn.exec(QStringLiteral("UPDATE Tarif SET SecPoImpSlabSaobracaj = SecPoImp * 2 WHERE SlabSaobracaj = %1")
                      .arg(Dialect::trueValue()));
    });

    // 8. Messages of the exchange.
    up.createTable(QStringLiteral("PorukeSaCentrale"), true);

    // 9. Related text widths follow Log.
    for (const AlignPair &pair : AlignOrder)
        up.align(QString::fromLatin1(pair.table), QString::fromLatin1(pair.column), QString::fromLatin1(pair.reference),
                 pair.counts);

    // 10. Prefix table: key, zone mark, start price; the old minimum time goes.
    const QString tarifiranje = QStringLiteral("Tarifiranje");
    up.addCounter(tarifiranje, QStringLiteral("IDRec"), false);
    up.addColumn(tarifiranje, QStringLiteral("OznakaTarife"), Dialect::text(5), false);
    up.addColumn(tarifiranje, QStringLiteral("StartPrice"), Dialect::money() + QStringLiteral(" DEFAULT 0"), true,
                 [&] { setZero(conn, "Tarifiranje", "StartPrice"); });
    up.guarded([&] {
        if (conn.NedostajeKolona(tarifiranje, QStringLiteral("MinVreme")))
            return;
        QList<RebuildColumn> columns = tableColumns(conn, tarifiranje);
        columns.removeIf(
            [](const RebuildColumn &c) { return c.name.compare(QLatin1String("MinVreme"), Qt::CaseInsensitive) == 0; });
        rebuildTable(conn, tarifiranje, columns);
    });

    // 11. Calendar and holidays.
    up.createTable(QStringLiteral("Kalendar"), true);
    up.createTable(QStringLiteral("Praznici"), true);

    // Lookup indexes a file made by an older program may lack.
    for (const QString &sql : indexStatements())
        up.exec(sql);

    // 12. Outside-line names without blanks; only rows that have any are written.
    up.exec(QStringLiteral("UPDATE Log SET CO = %1 WHERE CO <> %1").arg(Dialect::trim(QStringLiteral("CO"))));
    up.exec(QStringLiteral("UPDATE Direktne SET Linija = %1 WHERE Linija <> %1")
                .arg(Dialect::trim(QStringLiteral("Linija"))));

    // 13. Settings that later code expects.
    if (keys::startup::CustomPrintIncoming.isMissing())
        keys::startup::CustomPrintIncoming.write(QStringLiteral("0"));
    if (keys::run::VatPercent.isMissing())
        keys::run::VatPercent.write(QStringLiteral("20"));

    return up.changed();
}

} // namespace velmora::db
