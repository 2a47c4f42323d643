#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;

namespace velmora {

// The main window's commands: one QAction for each item of the menu tree,
// registered once by its id (the item's name, which is also the action's
// objectName).  The menu bar, the notification-area menu and any shortcut
// use these actions; each window registers what its command does onto the
// action (see registerWindowCommands()).  An action is enabled while a
// handler stands behind it, the operator may use it (rights, hotel mode)
// and no mode of the run blocks it.
class DeskActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeskActions)

public:
    using Handler = std::function<void()>;

    explicit DeskActions(QObject *parent = nullptr) : QObject(parent) {}

    // The action of `id`, made on the first call; a later call returns the
    // same action.
    QAction *add(const QString &id, const QString &caption);
    QAction *addSeparator(const QString &id);
    // Null for an id without an action.
    QAction *action(const QString &id) const;

    // What the command does; an empty handler takes it away.
    void setHandler(const QString &id, Handler handler);
    bool hasHandler(const QString &id) const;
    // Runs the command whatever its action's state; false when it has none.
    bool run(const QString &id) const;

    // Whether the operator may use the command: the rights and hotel mode
    // set it, the last word holds.
    void setAllowed(const QString &id, bool allowed);
    // Commands a mode of the run takes away (earlier data) whatever the
    // rights say; unblocked they follow the rights again.
    void setBlocked(const QStringList &ids, bool blocked);

private:
    struct Entry
    {
        QAction *action = nullptr;
        Handler handler;
        bool allowed = true;
        bool blocked = false;
    };

    QAction *make(const QString &id, const QString &caption, bool separator);
    void updateEnabled(const Entry &entry) const;

    QHash<QString, Entry> m_entries;
};

} // namespace velmora
