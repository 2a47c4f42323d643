#pragma once

#include <QString>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// Destination names of dialled numbers from the prefixes of Tarifiranje, for
// the report grids' tooltips and name label.
class DestinationNames final
{
public:
    explicit DestinationNames(db::Connection &conn) : m_conn(conn) {}

    // A dialled number as it is looked up: leading characters dropped while
    // the first is no digit; a single non-digit left becomes "9".
    static QString dialledDigits(const QString &dialled);

    // The name of the longest prefix (six characters down to one) of the
    // looked-up number that Tarifiranje holds, the first such row winning;
    // a leading "@" is not shown.  "" when no prefix matches.
    // Throws db::DbError.
    QString lookup(const QString &dialled);

private:
    db::Connection &m_conn;
};

} // namespace velmora::reports
