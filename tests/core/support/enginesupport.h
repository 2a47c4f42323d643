#pragma once

// Which database engine a core suite runs on.  ctest runs the database,
// booking, pipeline and report suites twice: as they are (the encrypted
// file) and with VELMORA_TEST_ENGINE=postgresql against the throw-away
// server that scripts/test starts (PGHOST, PGPORT, PGUSER, PGDATABASE).
// On the server every test gets a schema of its own, so tests run side by
// side without seeing each other's rows.

#include "core/db/database.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace velmora::test {

inline bool onServer()
{
    return qgetenv("VELMORA_TEST_ENGINE") == "postgresql";
}

// The connection string of the test server's database, from libpq's
// variables; empty (and the test failed) when they are missing.
inline QString serverBase()
{
    const QByteArray host = qgetenv("PGHOST");
    const QByteArray port = qgetenv("PGPORT");
    const QByteArray name = qgetenv("PGDATABASE");
    if (host.isEmpty() || port.isEmpty() || name.isEmpty()) {
        ADD_FAILURE() << "VELMORA_TEST_ENGINE=postgresql but PGHOST, PGPORT or PGDATABASE is not set: "
                         "run the suite through scripts/test, which starts the test server";
        return QString();
    }
    QString base = QStringLiteral("host=%1 port=%2 dbname=%3")
                       .arg(QString::fromLocal8Bit(host), QString::fromLocal8Bit(port), QString::fromLocal8Bit(name));
    const QByteArray user = qgetenv("PGUSER");
    if (!user.isEmpty())
        base += QStringLiteral(" user=") + QString::fromLocal8Bit(user);
    return base;
}

// A new empty schema on the test server; the connection string selects it.
inline QString newServerSchema()
{
    const QString base = serverBase();
    if (base.isEmpty())
        return QString();
    const QString schema = QStringLiteral("t_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate() & 0xffffff);
    db::Connection admin;
    if (admin.open(base, QString()) != db::OpenError::None) {
        ADD_FAILURE() << "The PostgreSQL test server does not answer: " << admin.lastErrorText().toStdString();
        return QString();
    }
    try {
        admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    } catch (const db::DbError &e) {
        ADD_FAILURE() << "Cannot make a test schema: " << e.message().toStdString();
        return QString();
    }
    return base + QStringLiteral(" options=-csearch_path=") + schema;
}

// Where a test's call database lives: the file itself, or on the server a
// schema of its own, the same one for every use of that file name.
inline QString location(const QString &filePath)
{
    if (!onServer())
        return filePath;
    static QHash<QString, QString> schemas;
    auto it = schemas.find(filePath);
    if (it == schemas.end())
        it = schemas.insert(filePath, newServerSchema());
    return it.value();
}

// Makes the engine refuse a row change with `message` while `condition`
// (over NEW./OLD.; empty: always) holds, to test how the program meets a
// failing statement.  `event` is "INSERT", "DELETE" or "UPDATE OF <column>".
inline void refuseWhen(db::Connection &conn, const QString &name, const QString &event, const QString &table,
                       const QString &condition, const QString &message)
{
    if (conn.engine() == db::Engine::SqlCipher) {
        conn.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                      .arg(name, event, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                           message));
        return;
    }
    conn.exec(QStringLiteral("CREATE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                             "IF %2 THEN RAISE EXCEPTION '%3'; END IF; "
                             "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $f$")
                  .arg(name, condition.isEmpty() ? QStringLiteral("TRUE") : condition, message));
    conn.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_refuse()")
                  .arg(name, event, table));
}

inline void dropRefusal(db::Connection &conn, const QString &name, const QString &table)
{
    if (conn.engine() == db::Engine::SqlCipher)
        conn.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
    else
        conn.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
}

// The server process behind a connection (0 when it cannot be asked).
inline qint64 serverSession(db::Connection &conn)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT pg_backend_pid()"));
    return q.next() ? q.integer(0) : 0;
}

// Ends a server session from another connection, as a restarted server or
// a dropped network would; true when the server ended it.
inline bool endServerSession(db::Connection &admin, qint64 session)
{
    db::Statement end = admin.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
    end.bind(1, session);
    return end.next() && end.truth(0);
}

// True when the database has an index of that name.
inline bool hasIndex(db::Connection &conn, const QString &name)
{
    db::Statement q = conn.prepare(
        conn.engine() == db::Engine::SqlCipher
            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?")
            : QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(?)"));
    q.bind(1, name);
    return q.next();
}

} // namespace velmora::test

// For a test of the encrypted file itself (keys, file shape, locks,
// compaction, backup): on the server there is nothing of it to test.
#define VELMORA_FILE_ENGINE_ONLY()                                                                                     \
    do {                                                                                                               \
        if (::velmora::test::onServer())                                                                               \
            GTEST_SKIP() << "a property of the encrypted file";                                                        \
    } while (false)
