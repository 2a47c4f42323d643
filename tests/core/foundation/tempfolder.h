#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QFile>

namespace velmora::test {

// The application folder fixture with file helpers for the foundation tests.
class TempAppFolder : public AppFolderTest
{
protected:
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
};

} // namespace velmora::test
