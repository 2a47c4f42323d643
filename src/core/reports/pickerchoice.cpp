/*
 * Translates between a report's stored choice of lines or extensions and the ticks of a picker.
 * The items are read once when the picker is made: extensions as distinctExtensions returns them,
 * lines as Direktne numbers in ascending order. Lines are shown by number but stored by code, so
 * ticked and stored look each one up in Direktne, while extensions are stored exactly as shown.
 */
#include "core/reports/pickerchoice.h"

#include "core/db/database.h"
#include "core/foundation/setting.h"
#include "core/reports/lineselection.h"

#include <algorithm>

namespace velmora::reports {

QString openingLineChoice(const SettingKey &key)
{
    // Only a missing key is replaced; a stored empty text is returned as it is.
    if (!key.isMissing())
        return key.text();
    const QString all = QStringLiteral("*");
    key.write(all);
    return all;
}

PickerChoice::PickerChoice(db::Connection &conn, PickerKind kind) : m_conn(conn), m_kind(kind)
{
    if (kind == PickerKind::Extensions) {
        m_items = distinctExtensions(conn);
        return;
    }
    db::Statement q = conn.prepare(QStringLiteral("SELECT Broj FROM Direktne ORDER BY Broj"));
    while (q.next())
        m_items << (q.isNull(0) ? QString() : q.text(0));
}

QList<bool> PickerChoice::ticked(const QString &stored) const
{
    QList<bool> ticks(m_items.size(), false);
    // "*" ticks everything only for lines; for extensions it is matched like any other item.
    if (m_kind == PickerKind::Lines && stored == u"*") {
        ticks.fill(true);
        return ticks;
    }
    const QStringList parts = stored.split(u',', Qt::SkipEmptyParts);
    if (m_kind == PickerKind::Extensions) {
        for (const QString &e : parts) {
            // indexOf finds the first equal item, so a repeated item is ticked only once.
            const qsizetype i = m_items.indexOf(e);
            if (i >= 0)
                ticks[i] = true;
        }
        return ticks;
    }
    // A code with no Direktne row is skipped; the found number ticks the first item equal to it.
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT Broj FROM Direktne WHERE Linija = ?"));
    for (const QString &code : parts) {
        q.reset();
        q.bind(1, code);
        if (!q.next())
            continue;
        const qsizetype i = m_items.indexOf(q.isNull(0) ? QString() : q.text(0));
        if (i >= 0)
            ticks[i] = true;
    }
    return ticks;
}

QString PickerChoice::stored(const QList<bool> &ticks) const
{
    // An empty item list is never "all", so it stores an empty text instead of "*".
    const bool all = !m_items.isEmpty() && ticks.size() == m_items.size() &&
                     std::all_of(ticks.begin(), ticks.end(), [](bool t) { return t; });
    if (m_kind == PickerKind::Lines && all)
        return QStringLiteral("*");
    QStringList chosen;
    db::Statement q;
    if (m_kind == PickerKind::Lines)
        q = m_conn.prepare(QStringLiteral("SELECT Linija FROM Direktne WHERE Broj = ?"));
    for (qsizetype i = 0; i < m_items.size() && i < ticks.size(); ++i) {
        if (!ticks[i])
            continue;
        if (m_kind == PickerKind::Extensions) {
            chosen << m_items[i];
            continue;
        }
        q.reset();
        q.bind(1, m_items[i]);
        // A ticked line whose code is null or empty adds nothing: ticking two of three lines with
        // codes "01" and "02" stores "01,02".
        if (q.next() && !q.isNull(0) && !q.text(0).isEmpty())
            chosen << q.text(0);
    }
    return chosen.join(u',');
}

} // namespace velmora::reports
