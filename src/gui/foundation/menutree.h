#pragma once

#include <QHash>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace velmora {

// Builds the main menu bar from the core menu tree: every item becomes a
// QAction named as the tree names it.  With interface texts available the
// captions come from language.ini, section "Main", applied as read.
struct BuiltMenu
{
    QHash<QString, QAction *> actions;
    QHash<QString, QMenu *> menus;
};

BuiltMenu buildMainMenu(QMenuBar *bar, bool textsAvailable);

} // namespace velmora
