#pragma once

#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "foundation/sharedvalues.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

// A fresh application folder per test, with the settings pointed at an ini
// file inside it.
class TempAppFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppFolder::init(m_dir.filePath(QStringLiteral("Velmora")), m_dir.path());
        settings().setAppIniFileName(m_dir.filePath(QStringLiteral("Velmora.ini")));
        shared() = SharedValues();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray readBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

} // namespace velmora::test
