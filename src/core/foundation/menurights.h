#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The main menu as data: every item with its objectName, built-in caption,
// the key of its caption in language.ini ("Main" section) and the window it
// opens.  The window builds its menu bar from this list.
struct MenuItemDef
{
    QString name;
    QString caption;
    QString textKey;
    QString opens;
    bool separator = false;
};

struct MenuDef
{
    QString name;
    QString caption;
    QString textKey;
    QList<MenuItemDef> items;
    // A top-level command without a drop-down ("Stampanje racuna").
    bool command = false;
};

const QList<MenuDef> &mainMenuTree();

// Names of the items that exist only while the window is hidden in the
// notification area.
inline const QString TrayMenuSeparator = QStringLiteral("mm");
inline const QString TrayMenuExit = QStringLiteral("mmnuExit");

// Which items the operator's rights govern.
enum class RightsRule { None, FullRights, FullRightsOnReadingInstance };
RightsRule menuRightsRule(const QString &itemName);

// Enabled state, by rights, of every item the rights table governs plus
// the password item ("Promena password-a", enabled unless the operator is
// "Supervisor").
QHash<QString, bool> menuRights(int operatorRights, bool readingInstance, const QString &operatorName);

// Without hotel mode these items are disabled, and these hidden.
QStringList nonHotelDisabledMenus();
QStringList nonHotelHiddenMenus();

} // namespace velmora
