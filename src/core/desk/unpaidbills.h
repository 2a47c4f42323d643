#pragma once

#include "core/foundation/money.h"

#include <QList>
#include <QString>

namespace velmora {

namespace db {
class Connection;
}

// One room's unpaid calls.
struct UnpaidRoom
{
    QString room;
    Money total;
    bool operator==(const UnpaidRoom &) const = default;
};

// The unpaid calls of the log by room (naplaceno false): the list of
// unpaid bills, its total, and the marking of those calls for its report.
class UnpaidBills final
{
public:
    explicit UnpaidBills(db::Connection &conn);

    // Every room with unpaid calls and their sum, whatever the sum.
    QList<UnpaidRoom> rooms();
    // The sum of all unpaid calls.
    Money total();
    // Marks exactly the unpaid calls as the rows of the next printed report
    // and clears the note another report left.  Returns the marked count.
    int markForPrint();

private:
    db::Connection &m_conn;
};

} // namespace velmora
