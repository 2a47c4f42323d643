#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {
struct SettingKey;
}

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// The line choice a report opens with: the one stored under the report's
// key, or, when none is stored, every line ("*"), written back so that the
// line picker shows the same choice.  A report never opens on no line.
QString openingLineChoice(const SettingKey &key);

// What a picker offers: the outside lines (shown by number, stored by code,
// all of them as "*") or the extensions that made calls (shown and stored
// as they are).
enum class PickerKind { Lines, Extensions };

// The items of a picker and the translation between the ticks and the
// stored text.  Reads its items when made; throws db::DbError.
class PickerChoice final
{
public:
    PickerChoice(db::Connection &conn, PickerKind kind);

    PickerKind kind() const { return m_kind; }
    const QStringList &items() const { return m_items; }

    // Which items a stored choice ticks.  Throws db::DbError.
    QList<bool> ticked(const QString &stored) const;
    // The text that stores the ticks.  Throws db::DbError.
    QString stored(const QList<bool> &ticks) const;

private:
    db::Connection &m_conn;
    PickerKind m_kind;
    QStringList m_items;
};

} // namespace velmora::reports
