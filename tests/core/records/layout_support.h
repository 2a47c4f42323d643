#pragma once

// The application folder fixture with the error log, for the layout tests.
#include "testsupport.h"

#include <QFile>
#include <QStringList>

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

class LayoutFolderTest : public velmora::test::AppFolderTest
{
protected:
    QByteArray errorLog() const
    {
        QFile f(AppFolder::file(QStringLiteral("ErrorLog.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace velmora::testing
