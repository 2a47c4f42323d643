#pragma once

#include <QHash>
#include <QString>

class QMenu;
class QMenuBar;

namespace velmora {

class DeskActions;

// Builds the main menu bar from the core menu tree: every item is the
// action `actions` registers for its name, placed in its menu.  With
// interface texts available the captions come from language.ini, section
// "Main", applied as read.  Returns the drop-down menus by name.
QHash<QString, QMenu *> buildMainMenu(QMenuBar *bar, DeskActions &actions, bool textsAvailable);

} // namespace velmora
