/*
 * Builds the choices of the outgoing-call report's filter boxes and maps chosen names and numbers
 * back to the codes a filter uses. Startup_Load pairs each account code found in Log with its
 * holders from Account and each Direktne line with its number, then sorts the shown values for the
 * combo boxes. AccountNames and OutgoingReportLists answer lookups over those lists afterwards.
 * callDateSpan and hasCalendar are small checks on the same connection.
 */
#include "core/reports/reportlists.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/dates.h"
#include "core/records/calllog.h"

#include <algorithm>

namespace velmora::reports {

namespace {

bool digitsOnly(const QString &text)
{
    // Only ASCII 0 to 9 count, unlike QChar::isDigit, so digits of other scripts are rejected.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A filter box's items: sorted without regard to case, the empty item first.
QStringList comboItems(QStringList values)
{
    // The empty item sorts first because an empty string compares below any other text; duplicate
    // values are kept.
    values << QStringLiteral("");
    std::stable_sort(values.begin(), values.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return values;
}

} // namespace

AccountNames::AccountNames(QStringList names, QStringList codes) : m_names(std::move(names)), m_codes(std::move(codes))
{
    for (qsizetype i = 0; i < m_codes.size(); ++i) {
        // Keeps only the first index of each code, so a code with several holders resolves to its
        // first name.
        if (!m_firstOfCode.contains(m_codes[i]))
            m_firstOfCode.insert(m_codes[i], i);
    }
}

QString AccountNames::SifraAccount(const QString &code) const
{
    const QString trimmed = code.trimmed();
    if (!digitsOnly(trimmed))
        return QStringLiteral("");
    const auto it = m_firstOfCode.constFind(trimmed);
    // Both fallbacks return the argument as passed, not the trimmed text.
    if (it == m_firstOfCode.constEnd() || *it >= m_names.size())
        return code;
    return m_names[*it];
}

QString AccountNames::codeForName(const QString &name) const
{
    if (name.isEmpty())
        return QStringLiteral("%");
    const qsizetype i = m_names.indexOf(name);
    return i >= 0 && i < m_codes.size() ? m_codes[i] : QStringLiteral("");
}

QString OutgoingReportLists::lineCode(const QString &number) const
{
    if (number.isEmpty())
        return QStringLiteral("%");
    for (const OutsideLine &l : lines) {
        if (l.number == number)
            return l.code;
    }
    return QStringLiteral("");
}

QString OutgoingReportLists::lineNumber(const QString &code) const
{
    for (const OutsideLine &l : lines) {
        if (l.code == code)
            return l.number;
    }
    return code;
}

OutgoingReportLists Startup_Load(db::Connection &conn, bool hotel)
{
    OutgoingReportLists lists;

    // Account codes of Log with their holders' names.
    CallLog log(conn);
    QStringList codes = log.distinctValues(CallLog::Column::AccountCode);
    // A NULL account code is offered as an empty code, added first unless distinctValues already
    // returned one.
    if (log.hasNull(CallLog::Column::AccountCode) && !codes.contains(QStringLiteral("")))
        codes.prepend(QStringLiteral(""));
    QStringList accountNames;
    QStringList accountCodes;
    db::Statement holder = conn.prepare(QStringLiteral("SELECT Korisnik FROM Account WHERE Account = ?"));
    for (const QString &code : codes) {
        // One prepared statement is reset and rebound for each code rather than prepared again.
        holder.reset();
        holder.bind(1, code);
        bool named = false;
        QStringList seen;
        while (holder.next()) {
            // One entry per distinct (code, holder) pair.
            const QString name = holder.isNull(0) ? code : holder.text(0);
            if (seen.contains(name))
                continue;
            seen << name;
            accountNames << name;
            accountCodes << code;
            named = true;
        }
        if (!named) {
            accountNames << code;
            accountCodes << code;
        }
    }
    lists.accounts = AccountNames(accountNames, accountCodes);
    lists.accountItems = comboItems(accountNames);

    db::Statement direktne = conn.prepare(QStringLiteral("SELECT Linija, Broj FROM Direktne"));
    QStringList numbers;
    while (direktne.next()) {
        lists.lines << OutsideLine{direktne.text(0), direktne.text(1)};
        numbers << direktne.text(1);
    }
    lists.lineItems = comboItems(numbers);

    lists.extensionItems = comboItems(CallLog(conn).distinctValues(CallLog::Column::Extension));
    // Outside hotel mode the room list stays empty.
    if (hotel)
        lists.roomItems = comboItems(CallLog(conn).distinctValues(CallLog::Column::Room));
    return lists;
}

QPair<QString, QString> callDateSpan(db::Connection &conn)
{
    const QPair<QString, QString> span = CallLog(conn).dateSpan();
    // A null first date means Log has no calls, and both texts are then empty.
    if (span.first.isNull())
        return {};
    const auto day = [](const QString &iso) { return fromIsoText(iso).toString(u"dd.MM.yyyy"); };
    return {day(span.first), day(span.second)};
}

bool hasCalendar(db::Connection &conn)
{
    try {
        if (!conn.PostojiTabela(QStringLiteral("Kalendar")))
            return false;
        db::Statement q = conn.prepare(QStringLiteral("SELECT 1 FROM Kalendar%1").arg(db::Dialect::limit(1)));
        return q.next();
    } catch (const db::DbError &) {
        // Any database error counts as having no calendar, so callers never see an exception.
        return false;
    }
}

} // namespace velmora::reports
