/*
 * Builds the main menu bar from the core menu tree. A command entry becomes an action directly on
 * the bar; every other entry becomes a drop-down named after the entry, holding its items' actions
 * and separators, all registered through DeskActions. Captions are the built-in ones unless
 * interface texts are available.
 */
#include "gui/foundation/menutree.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/menurights.h"
#include "gui/foundation/deskactions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace velmora {

QHash<QString, QMenu *> buildMainMenu(QMenuBar *bar, DeskActions &actions, bool textsAvailable)
{
    // The file is opened even when texts are unavailable; caption then never reads it.
    const KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
    auto caption = [&](const QString &builtIn, const QString &key) {
        // An entry with no text key keeps its built-in caption; with texts on, a key the file
        // lacks yields an empty caption, as the empty default is applied as read.
        if (!textsAvailable || key.isEmpty())
            return builtIn;
        return texts.GetIniValue(QStringLiteral("Main"), key, QString());
    };

    QHash<QString, QMenu *> menus;
    for (const MenuDef &def : mainMenuTree()) {
        if (def.command) {
            bar->addAction(actions.add(def.name, caption(def.caption, def.textKey)));
            continue;
        }
        QMenu *menu = bar->addMenu(caption(def.caption, def.textKey));
        menu->setObjectName(def.name);
        // Only drop-down menus enter the returned hash; bar commands do not.
        menus.insert(def.name, menu);
        for (const MenuItemDef &item : def.items) {
            menu->addAction(item.separator ? actions.addSeparator(item.name)
                                           : actions.add(item.name, caption(item.caption, item.textKey)));
        }
    }
    return menus;
}

} // namespace velmora
