/*
 * Keeps the Account table, which gives each account code a holder name, in step with the codes
 * found in the booked calls. registerBookedCodes reads the call log's codes inside one transaction
 * and inserts a row, named after the code, for each digit-only code the table lacks. rows, rename
 * and remove read and edit that table directly, and rename cuts names to the width that nameWidth
 * reports. The two message builders return configured texts when they are available and a built-in
 * sentence otherwise.
 */
#include "core/desk/accountcodes.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/records/calllog.h"

#include <QSet>

namespace velmora {

bool AccountCodes::qualifies(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Only the characters 0 to 9 pass, so " 12 " qualifies but "1 2", "-5" and "1.5" do not.
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int AccountCodes::registerBookedCodes(bool *anyCalls)
{
    // The empty-log check and the inserts all run inside this transaction, and only the path that
    // reaches commit() commits it.
    db::Transaction t(m_conn);
    CallLog log(m_conn);
    const bool any = log.count() > 0;
    if (anyCalls)
        *anyCalls = any;
    if (!any)
        return 0;

    // The table has no key, so the existing codes go into a set, and each inserted code joins it
    // too; a code booked on many calls is therefore inserted once.
    QSet<QString> known;
    db::Statement existing = m_conn.prepare(QStringLiteral("SELECT Account FROM Account"));
    while (existing.next())
        known.insert(existing.text(0));

    int added = 0;
    db::Statement insert = m_conn.prepare(QStringLiteral("INSERT INTO Account (Account, Korisnik) VALUES (?, ?)"));
    for (const QString &booked : log.accountCodes()) {
        const QString code = booked.trimmed();
        if (!qualifies(code) || known.contains(code))
            continue;
        // A new row's name starts as the code itself.
        insert.bind(1, code).bind(2, code);
        insert.run();
        // reset lets the one prepared statement be rebound for the next code.
        insert.reset();
        known.insert(code);
        ++added;
    }
    t.commit();
    return added;
}

std::vector<AccountCodes::Row> AccountCodes::rows()
{
    std::vector<Row> out;
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT Account, Korisnik FROM Account ORDER BY Account"));
    while (q.next())
        out.push_back({q.text(0), q.text(1)});
    return out;
}

void AccountCodes::rename(const QString &code, const QString &name)
{
    // A blank name stores the code. Otherwise the untrimmed name is cut to the column width, so
    // with width 20 a 25-character name keeps its first 20 characters.
    const QString stored = name.trimmed().isEmpty() ? code : name.left(nameWidth());
    m_conn.prepare(QStringLiteral("UPDATE Account SET Korisnik = ? WHERE Account = ?"))
        .bind(1, stored)
        .bind(2, code)
        .run();
}

void AccountCodes::remove(const QString &code)
{
    m_conn.prepare(QStringLiteral("DELETE FROM Account WHERE Account = ?")).bind(1, code).run();
}

int AccountCodes::nameWidth()
{
    const int width = m_conn.declaredWidth(QStringLiteral("Account"), QStringLiteral("Korisnik"));
    // A width of zero or less falls back to 20.
    return width > 0 ? width : 20;
}

QString AccountCodes::noCallsMessage()
{
    // The configured text is used only when texts are loaded and its first part is not empty; the
    // second part follows after a CRLF.
    if (runContext().TextsAvailable && !MessageText(83).isEmpty())
        return MessageText(83) + QStringLiteral("\r\n") + MessageText(84);
    return QStringLiteral("AccountCode korisnike mozete unositi \r\nnakon prijema podataka iz telefonske centrale");
}

QString AccountCodes::deleteQuestion(const QString &name)
{
    // The same rule as the no-calls message, with the holder's name placed between the two
    // configured parts.
    if (runContext().TextsAvailable && !MessageText(81).isEmpty())
        return MessageText(81) + name + QStringLiteral("\r\n") + MessageText(82);
    return QStringLiteral("Brisete Account Code ") + name + QStringLiteral("\r\nDa li ste sigurni");
}

} // namespace velmora
