#pragma once

#include "core/reports/listreport.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// A report's choice of outside lines as the line picker stores it: "*" for
// every line, else the chosen lines' codes joined by ","; an empty choice
// chooses no line.
struct LineSelection
{
    bool all = false;
    QStringList codes;

    static LineSelection parse(const QString &stored);

    // The condition on a call table's line column: none for every line, a
    // bound IN list, or one that nothing passes when no line is chosen.
    std::optional<ListCondition> condition(const QString &column) const;
    // How many lines are chosen, of lineCount lines.
    int selectedCount(int lineCount) const;
};

// The number of outside lines: the distinct codes of Direktne.  Throws
// db::DbError.
int outsideLineCount(db::Connection &conn);

// The line button's caption: "Telefonske Linije ( 2 Od 3 )".
QString lineButtonText(int selected, int lineCount);

// The numbers of the chosen lines joined by ", " (a code Direktne does not
// know stands for itself).  Throws db::DbError.
QString lineNumbersNote(db::Connection &conn, const QStringList &codes);

// Extensions as an IN list over a column, compared exactly, with the
// extensions bound; nothing passes for an empty list.  The condition also
// names the trimmed column, so the period's calls of the extensions are
// found by the index on it.
ListCondition extensionCondition(const QString &column, const QStringList &extensions);

// The distinct extensions of Log in order, each found by one index seek past
// the one before.  Throws db::DbError.
QStringList distinctExtensions(db::Connection &conn);

} // namespace velmora::reports
