#pragma once

#include "db/database.h"
#include "foundation/appfolder.h"
#include "foundation/keappini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::db::test {

// A temporary application folder with its own settings file, and the path
// of a database file inside it.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppFolder::init(QStringLiteral("velmora"), m_dir.path());
        settings().setAppIniFileName(m_dir.filePath(QStringLiteral("velmora.ini")));
    }

    QString dbPath(const QString &name = QStringLiteral("telefon.mdb")) const { return m_dir.filePath(name); }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace velmora::db::test
