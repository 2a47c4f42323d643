/*
 * Finds a destination name for a dialled number by matching its first one to six characters
 * against Tarifiranje prefixes in one cached statement, keeping the longest match.
 */
#include "core/reports/destinationnames.h"

#include "core/db/database.h"

namespace velmora::reports {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString DestinationNames::dialledDigits(const QString &dialled)
{
    qsizetype start = 0;
    // Always leaves at least one character; for example "*#123" becomes "123".
    while (dialled.size() - start > 1 && !isDigit(dialled[start]))
        ++start;
    QString digits = dialled.mid(start);
    // Empty input stays empty, and lookup then returns "".
    if (digits.size() == 1 && !isDigit(digits[0]))
        digits = QStringLiteral("9");
    return digits;
}

QString DestinationNames::lookup(const QString &dialled)
{
    const QString digits = dialledDigits(dialled);
    if (digits.isEmpty())
        return QStringLiteral("");
    // One statement for the six prefixes; the longest that has a row wins.
    db::Statement &q = m_conn.cached(
        QStringLiteral("SELECT Pozivni, Naziv FROM Tarifiranje WHERE Pozivni IN (?, ?, ?, ?, ?, ?) ORDER BY IDRec"));
    q.reset();
    // Binds index 1 to the six-character prefix down to index 6 for one character; a shorter
    // number repeats its whole text, which IN tolerates.
    for (int n = 6; n >= 1; --n)
        q.bind(7 - n, digits.left(n));
    QString best;
    qsizetype bestLength = 0;
    while (q.next()) {
        const QString prefix = q.text(0);
        // Strict comparison keeps the lowest IDRec among rows with equal-length prefixes.
        if (prefix.size() > bestLength) {
            bestLength = prefix.size();
            best = q.text(1);
        }
    }
    // Reset again so the cached statement is released for its next use.
    q.reset();
    if (best.startsWith(u'@'))
        best.remove(0, 1);
    return bestLength > 0 ? best : QStringLiteral("");
}

} // namespace velmora::reports
