#pragma once

// The PostgreSQL server that the database benchmarks run against beside the
// encrypted file.  Which server: VELMORA_BENCH_PG, a connection string
// ("host=127.0.0.1 port=5432 dbname=velmora user=velmora"), else libpq's
// PGHOST, PGPORT, PGDATABASE and PGUSER (what `source DIR/env` after
// `scripts/pgserver start DIR` sets).  Without either, the server variants
// of the benchmarks report that they were skipped.  The password, if the
// server wants one, comes from PGPASSWORD or the password file, never from
// the connection string.

#include "core/db/database.h"

#include <libpq-fe.h>

#include <QString>

#include <memory>

namespace velmora::bench {

inline constexpr const char *NoServerMessage =
    "no PostgreSQL server configured: set VELMORA_BENCH_PG=\"host=... port=... dbname=... user=...\" "
    "or source the env file of scripts/pgserver";

// The base connection string (without a schema); empty when none is set.
inline QString serverBase()
{
    const QByteArray given = qgetenv("VELMORA_BENCH_PG");
    if (!given.trimmed().isEmpty())
        return QString::fromLocal8Bit(given).trimmed();
    const QByteArray host = qgetenv("PGHOST");
    const QByteArray name = qgetenv("PGDATABASE");
    if (host.isEmpty() || name.isEmpty())
        return QString();
    QString base = QStringLiteral("host=%1 dbname=%2").arg(QString::fromLocal8Bit(host), QString::fromLocal8Bit(name));
    const QByteArray port = qgetenv("PGPORT");
    if (!port.isEmpty())
        base += QStringLiteral(" port=") + QString::fromLocal8Bit(port);
    const QByteArray user = qgetenv("PGUSER");
    if (!user.isEmpty())
        base += QStringLiteral(" user=") + QString::fromLocal8Bit(user);
    return base;
}

// The location of the call database in one schema of the server.  Schema
// names are made by the benchmarks themselves (letters, digits, "_").
inline QString serverLocation(const QString &base, const QString &schema)
{
    return base + QStringLiteral(" options=-csearch_path=") + schema;
}

// Runs statements on the server's database outside any schema; throws
// db::DbError.
inline void serverExec(const QString &base, const QStringList &statements)
{
    db::Connection admin;
    if (admin.open(base, QString()) != db::OpenError::None)
        throw db::DbError(0, QStringLiteral("cannot connect to %1: %2").arg(base, admin.lastErrorText()));
    for (const QString &sql : statements)
        admin.exec(sql);
}

// An empty schema of that name (an older one is dropped); returns its location.
inline QString freshServerSchema(const QString &base, const QString &schema)
{
    serverExec(base, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
                      QStringLiteral("CREATE SCHEMA %1").arg(schema)});
    return serverLocation(base, schema);
}

inline void dropServerSchema(const QString &base, const QString &schema)
{
    serverExec(base, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)});
}

// A bare libpq connection, for what the database layer does not offer
// (bulk COPY of generated rows).
struct PgConnDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

inline PgConn connectServer(const QString &location)
{
    PgConn conn(PQconnectdb(location.toUtf8().constData()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        throw db::DbError(0, QStringLiteral("cannot connect to %1: %2")
                                 .arg(location, QString::fromUtf8(conn ? PQerrorMessage(conn.get()) : "")));
    PQsetClientEncoding(conn.get(), "UTF8");
    return conn;
}

// Runs one statement without parameters; the first row's first value, if any.
inline QByteArray serverCommand(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        throw db::DbError(0, QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), message.trimmed()));
    }
    QByteArray value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
        value = QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
    PQclear(r);
    return value;
}

} // namespace velmora::bench
