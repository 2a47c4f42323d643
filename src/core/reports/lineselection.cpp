/*
 * Turns the line picker's stored choice into SQL conditions and captions, and builds the extension
 * condition the group report uses. inList is the shared builder: one bound placeholder per value,
 * or a condition that nothing passes when the list is empty. outsideLineCount and lineNumbersNote
 * read Direktne, and distinctExtensions hands off to CallLog.
 */
#include "core/reports/lineselection.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"

namespace velmora::reports {

namespace {

ListCondition inList(const QString &column, const QStringList &values)
{
    ListCondition c;
    if (values.isEmpty()) {
        // "1 = 0" is false for every row, so an empty list matches nothing.
        c.sql = QStringLiteral("1 = 0");
        return c;
    }
    QStringList marks;
    // One placeholder per value: three values give "column IN (?, ?, ?)".
    marks.fill(QStringLiteral("?"), values.size());
    c.sql = column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    for (const QString &v : values)
        c.values << v;
    return c;
}

} // namespace

LineSelection LineSelection::parse(const QString &stored)
{
    LineSelection s;
    // Only the exact text "*" means every line; anything else is split on commas with empty parts
    // dropped, so "" gives no codes and matches nothing.
    if (stored == u"*") {
        s.all = true;
        return s;
    }
    s.codes = stored.split(u',', Qt::SkipEmptyParts);
    return s;
}

std::optional<ListCondition> LineSelection::condition(const QString &column) const
{
    if (all)
        return std::nullopt;
    return inList(column, codes);
}

int LineSelection::selectedCount(int lineCount) const
{
    // With every line chosen the count is the given total, so selectedCount(3) gives 3.
    return all ? lineCount : int(codes.size());
}

int outsideLineCount(db::Connection &conn)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Linija FROM Direktne) d"));
    // Distinct codes are counted, so a line listed twice in Direktne counts once.
    return q.next() ? int(q.integer(0)) : 0;
}

QString lineButtonText(int selected, int lineCount)
{
    // Fills %1 with the selected count and %2 with the line count, e.g. 2 and 3 give "( 2 Od 3 )"
    // in the fallback text.
    return MessageOr(523, QStringLiteral("Telefonske Linije ( %1 Od %2 )")).arg(selected).arg(lineCount);
}

QString lineNumbersNote(db::Connection &conn, const QStringList &codes)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT Broj FROM Direktne WHERE Linija = ?"));
    QStringList numbers;
    for (const QString &code : codes) {
        // One prepared statement serves every code; it is reset so it can be bound and run again.
        q.reset();
        q.bind(1, code);
        // A code Direktne does not know, or whose number is NULL, stands for itself in the note.
        numbers << (q.next() && !q.isNull(0) ? q.text(0) : code);
    }
    return numbers.join(QStringLiteral(", "));
}

ListCondition extensionCondition(const QString &column, const QStringList &extensions)
{
    ListCondition exact = inList(column, extensions);
    if (extensions.isEmpty())
        return exact;
    // The trimmed terms let the call index on (trim(Lokal), Datum) find the
    // extensions' calls of a period; the plain terms keep the comparison
    // exact.
    QStringList trimmed;
    // Each extension is taken by value, so trimming leaves the caller's list unchanged.
    for (QString e : extensions) {
        // As SQL's trim(): blanks only.
        while (e.startsWith(u' '))
            e.remove(0, 1);
        while (e.endsWith(u' '))
            e.chop(1);
        trimmed << e;
    }
    ListCondition c = inList(db::Dialect::trim(column), trimmed);
    // Gives "(trim(column) IN (...) AND column IN (...))", with the trimmed values bound before
    // the exact ones to match; " 12" binds "12" first and " 12" second.
    c.sql = u'(' + c.sql + QStringLiteral(" AND ") + exact.sql + u')';
    c.values << exact.values;
    return c;
}

QStringList distinctExtensions(db::Connection &conn)
{
    return CallLog(conn).extensionsInOrder();
}

} // namespace velmora::reports
