#pragma once

// Pieces of the tests that run the real executable on an application folder
// of their own: where the executable is, what it wrote, and a poll of what
// it does meanwhile.

#include "core/db/database.h"
#include "core/foundation/keappini.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <functional>

namespace velmora::test {

inline QString velmoraExecutable()
{
    return QStringLiteral(VELMORA_BINARY_DIR "/bin/Velmora");
}

inline QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Polls every 100 ms: the condition often opens the database, and every
// open derives the key again.
inline bool pollUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The database key of a folder (--init-demo and --new-database make a
// random one).
inline QString databaseKey(const QString &home)
{
    return KEAppIni(home + QStringLiteral("/Velmora.ini"))
        .GetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QString());
}

// Rows of a table in the folder's telefon.mdb; -1 when it cannot be read.
inline qint64 countRows(const QString &home, const QString &table)
{
    db::Connection c;
    if (c.open(home + QStringLiteral("/telefon.mdb"), databaseKey(home)) != db::OpenError::None)
        return -1;
    try {
        db::Statement q = c.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return q.next() ? q.integer(0) : -1;
    } catch (const db::DbError &) {
        return -1;
    }
}

} // namespace velmora::test
