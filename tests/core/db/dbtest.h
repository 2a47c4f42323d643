#pragma once

#include "enginesupport.h"
#include "testsupport.h"

#include "core/db/database.h"

#include <QFile>

namespace velmora::db::test {

// The application folder fixture, with the path of a database file inside it.
class DbTest : public velmora::test::AppFolderTest
{
protected:
    QString dbPath(const QString &name = QStringLiteral("telefon.mdb")) const { return path(name); }
    // The database's location on the engine under test (the file, or a
    // schema of its own on the test server).
    QString dbLocation(const QString &name = QStringLiteral("telefon.mdb")) const
    {
        return velmora::test::location(path(name));
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace velmora::db::test
