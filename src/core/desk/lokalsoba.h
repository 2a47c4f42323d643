#pragma once

#include <QList>
#include <QString>

namespace velmora {

namespace db {
class Connection;
}

// One extension of the call log and the room its calls are booked to.
struct ExtensionRoom
{
    QString extension;
    QString room;
    bool operator==(const ExtensionRoom &) const = default;
};

// The extension-to-room map (table LokalSoba).  An extension without a row
// is its own room; a new mapping only affects calls booked afterwards.
class LokalSoba final
{
public:
    explicit LokalSoba(db::Connection &conn);

    // Rows whose room is null map nothing; the editor drops them on opening.
    int dropEmptyRooms();
    // The declared width of LokalSoba.Room (0 when it has none).
    int roomWidth();
    // Every extension that has calls, in order, with its room.
    QList<ExtensionRoom> extensions();
    // The room of an extension: its row, or the extension itself (also when
    // the map cannot be read).
    QString roomFor(const QString &extension);
    // Stores the trimmed room for the extension (adding the row when
    // missing).  A blank room stores nothing and returns false.
    bool store(const QString &extension, const QString &room);

private:
    db::Connection &m_conn;
};

} // namespace velmora
