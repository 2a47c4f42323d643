#include "core/desk/lokalsoba.h"

#include "core/db/database.h"
#include "core/records/calllog.h"

namespace velmora {

LokalSoba::LokalSoba(db::Connection &conn) : m_conn(conn) {}

int LokalSoba::dropEmptyRooms()
{
    return m_conn.prepare(QStringLiteral("DELETE FROM LokalSoba WHERE Room IS NULL")).run();
}

int LokalSoba::roomWidth()
{
    return m_conn.declaredWidth(QStringLiteral("LokalSoba"), QStringLiteral("Room"));
}

QList<ExtensionRoom> LokalSoba::extensions()
{
    // A call without an extension has no mapping to offer.
    const QStringList lokali = CallLog(m_conn).namedExtensions();
    QList<ExtensionRoom> out;
    out.reserve(lokali.size());
    for (const QString &lokal : lokali)
        out.append({lokal, roomFor(lokal)});
    return out;
}

QString LokalSoba::roomFor(const QString &extension)
{
    // As in booking: a fault reading the map leaves the extension its own room.
    try {
        auto q = m_conn.prepare(QStringLiteral("SELECT Room FROM LokalSoba WHERE Ext = ?"));
        q.bind(1, extension);
        if (q.next() && !q.isNull(0))
            return q.text(0);
    } catch (const db::DbError &) {
    }
    return extension;
}

bool LokalSoba::store(const QString &extension, const QString &room)
{
    QString trimmed = room.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The column's width holds as the editor's field limits it.
    const int width = roomWidth();
    if (width > 0 && trimmed.size() > width)
        trimmed = trimmed.left(width).trimmed();
    db::Transaction tx(m_conn);
    auto update = m_conn.prepare(QStringLiteral("UPDATE LokalSoba SET Room = ? WHERE Ext = ?"));
    update.bind(1, trimmed).bind(2, extension);
    if (update.run() == 0) {
        m_conn.prepare(QStringLiteral("INSERT INTO LokalSoba (Ext, Room) VALUES (?, ?)"))
            .bind(1, extension)
            .bind(2, trimmed)
            .run();
    }
    tx.commit();
    return true;
}

} // namespace velmora
