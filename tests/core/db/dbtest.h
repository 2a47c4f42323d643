#pragma once

#include "testsupport.h"

#include "db/database.h"

#include <QFile>

namespace velmora::db::test {

// The application folder fixture, with the path of a database file inside it.
class DbTest : public velmora::test::AppFolderTest
{
protected:
    QString dbPath(const QString &name = QStringLiteral("telefon.mdb")) const { return path(name); }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace velmora::db::test
