/*
 * Keeps one entry per command id, holding its action, handler and the allowed and blocked flags.
 * Any of add, setHandler, setAllowed or setBlocked creates the entry on first use, so they may be
 * called in any order. Each change recomputes the action's enabled state.
 */
#include "gui/foundation/deskactions.h"

#include <QAction>

namespace velmora {

QAction *DeskActions::add(const QString &id, const QString &caption)
{
    return make(id, caption, false);
}

QAction *DeskActions::addSeparator(const QString &id)
{
    return make(id, QString(), true);
}

QAction *DeskActions::make(const QString &id, const QString &caption, bool separator)
{
    Entry &entry = m_entries[id];
    // A second add for the same id returns the existing action and ignores the new caption.
    if (entry.action)
        return entry.action;
    entry.action = new QAction(caption, this);
    entry.action->setObjectName(id);
    entry.action->setSeparator(separator);
    // Separators get no triggered connection, and updateEnabled leaves them alone.
    if (!separator)
        connect(entry.action, &QAction::triggered, this, [this, id] { run(id); });
    updateEnabled(entry);
    return entry.action;
}

QAction *DeskActions::action(const QString &id) const
{
    // value returns an empty entry for an unknown id, hence null, without creating it.
    return m_entries.value(id).action;
}

void DeskActions::setHandler(const QString &id, Handler handler)
{
    Entry &entry = m_entries[id];
    entry.handler = std::move(handler);
    updateEnabled(entry);
}

bool DeskActions::hasHandler(const QString &id) const
{
    const auto it = m_entries.constFind(id);
    return it != m_entries.cend() && it->handler;
}

bool DeskActions::run(const QString &id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend() || !it->handler)
        return false;
    // A copy: the command may register another handler for its own id.
    const Handler handler = it->handler;
    handler();
    return true;
}

void DeskActions::setAllowed(const QString &id, bool allowed)
{
    Entry &entry = m_entries[id];
    entry.allowed = allowed;
    updateEnabled(entry);
}

void DeskActions::setBlocked(const QStringList &ids, bool blocked)
{
    for (const QString &id : ids) {
        Entry &entry = m_entries[id];
        entry.blocked = blocked;
        updateEnabled(entry);
    }
}

void DeskActions::updateEnabled(const Entry &entry) const
{
    if (entry.action && !entry.action->isSeparator())
        entry.action->setEnabled(entry.allowed && entry.handler && !entry.blocked);
}

} // namespace velmora
