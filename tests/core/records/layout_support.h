#pragma once

// A temporary application folder with its own settings file for the layout
// tests.
#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "foundation/sharedvalues.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}
QT_END_NAMESPACE

namespace velmora::testing {

class LayoutFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppFolder::init(QStringLiteral("Velmora"), m_dir.path());
        settings().setAppIniFileName(m_dir.filePath(QStringLiteral("Velmora.ini")));
        shared().ShowErrorBoxes = false;
    }

    void set(const char *section, const char *key, const QString &value)
    {
        settings().SetIniValue(QLatin1String(section), QLatin1String(key), value);
    }

    QByteArray errorLog() const
    {
        QFile f(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace velmora::testing
