#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// Account holders' names for the account codes booked in Log, in two
// parallel lists as the report reads them: a code without an Account row is
// named by itself.
class AccountNames final
{
public:
    AccountNames() = default;
    AccountNames(QStringList names, QStringList codes);

    const QStringList &names() const { return m_names; }
    const QStringList &codes() const { return m_codes; }

    // The name of a code: a code of digits only that is in the list gives
    // its name (first match), one that is not gives the code unchanged; an
    // empty code or one with any other character gives "".
    QString SifraAccount(const QString &code) const;
    // The filter value for a chosen name: "%" for none, else the code of the
    // first entry of that name ("" when there is none).
    QString codeForName(const QString &name) const;

private:
    QStringList m_names;
    QStringList m_codes;
    QHash<QString, qsizetype> m_firstOfCode;
};

// An outside line of Direktne: the code booked in Log.CO and the number
// shown to the user.
struct OutsideLine
{
    QString code;
    QString number;
};

// The choices of the report's filter boxes (Startup_Load), each list sorted
// with its empty item first.
struct OutgoingReportLists
{
    AccountNames accounts;
    QStringList accountItems;   // CmbAccCode: holders' names
    QList<OutsideLine> lines;   // Direktne in table order
    QStringList lineItems;      // Combo1: the lines' numbers
    QStringList extensionItems; // Combo2
    QStringList roomItems;      // CmbSoba, filled in hotel mode only

    // The line filter for a chosen number: "%" for none, else the code of
    // the first line with that number ("" when there is none).
    QString lineCode(const QString &number) const;
    // The number of the first line with that code, or the code itself.
    QString lineNumber(const QString &code) const;
};

// Reads the filter lists.  The distinct values of Log are walked through
// their indexes one value at a time, so a large Log is not scanned.
// Throws db::DbError.
OutgoingReportLists Startup_Load(db::Connection &conn, bool hotel);

// Dates of the first and the last call in Log ("dd.MM.yyyy"), the range a
// report over earlier data opens with; empty texts when Log is empty.
// Throws db::DbError.
QPair<QString, QString> callDateSpan(db::Connection &conn);

// True when Kalendar exists and has a row: only then can calls be told apart
// by working hours.  Never throws.
bool hasCalendar(db::Connection &conn);

} // namespace velmora::reports
