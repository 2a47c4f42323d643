#include "gui/foundation/menutree.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/menurights.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace velmora {

BuiltMenu buildMainMenu(QMenuBar *bar, bool textsAvailable)
{
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    auto caption = [&](const QString &builtIn, const QString &key) {
        if (!textsAvailable || key.isEmpty())
            return builtIn;
        return texts.GetIniValue(QStringLiteral("Main"), key, QString());
    };

    BuiltMenu built;
    for (const MenuDef &def : mainMenuTree()) {
        if (def.command) {
            QAction *action = bar->addAction(caption(def.caption, def.textKey));
            action->setObjectName(def.name);
            built.actions.insert(def.name, action);
            continue;
        }
        QMenu *menu = bar->addMenu(caption(def.caption, def.textKey));
        menu->setObjectName(def.name);
        built.menus.insert(def.name, menu);
        for (const MenuItemDef &item : def.items) {
            QAction *action =
                item.separator ? menu->addSeparator() : menu->addAction(caption(item.caption, item.textKey));
            action->setObjectName(item.name);
            built.actions.insert(item.name, action);
        }
    }
    return built;
}

} // namespace velmora
