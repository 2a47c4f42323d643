/*
 * Describes the main menu as a fixed table and decides which of its items an operator may use.
 * buildTree makes the tree, and mainMenuTree builds it on the first call and hands the same const
 * list to every later caller. Two private name lists sort items by the rights they need.
 * menuRightsRule answers for one name, while menuRights turns an operator's level, the instance
 * kind and the name into enabled flags for every governed item. The non-hotel lists name the items
 * to disable or hide when hotel mode is off.
 */
#include "core/foundation/menurights.h"

namespace velmora {

namespace {

// Names, keys and targets are converted as Latin-1 and captions as UTF-8, because captions carry
// letters such as "š" in "Izveštaji".
MenuItemDef item(const char *name, const char *caption, const char *key, const char *opens)
{
    return MenuItemDef{QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromLatin1(key),
                       QString::fromLatin1(opens), false};
}

// A separator keeps its name so the window can still find it by objectName; its caption, key and
// target stay empty.
MenuItemDef separator(const char *name)
{
    return MenuItemDef{QString::fromLatin1(name), QString(), QString(), QString(), true};
}

QList<MenuDef> buildTree()
{
    // Append order is the menu bar order, and each items list is the drop-down order from top to
    // bottom.
    QList<MenuDef> tree;
    tree.append(MenuDef{QStringLiteral("MnuKucnaCentrala"),
                        QStringLiteral("Kucna centrala"),
                        QStringLiteral("Item1"),
                        {
                            item("mnugovornice", "Telefonske Govornice", "Item2", "FrmGovornice"),
                            item("mnudirektne", "PTT linije", "Item3", "FrmLinije"),
                            item("MnuAccount", "Account Name", "Item39", "FrmAccountCode"),
                            item("MnuLokalSoba", "Brojevi lokala po sobama", "Item4", "FrmLokalSoba"),
                            item("mnuExit", "Exit", "Item5", "Exit"),
                        },
                        false});
    tree.append(MenuDef{QStringLiteral("MnuOptions"),
                        QStringLiteral("Options"),
                        QStringLiteral("Item6"),
                        {
                            item("mnuoptions", "Centrala", "Item7", "FrmParametri"),
                            item("mnusorce", "Data Source", "Item8", "DataPort"),
                            item("mnuSetup", "Setup", "Item28", "FrmSetup"),
                            item("MnuKalendar", "Kalendar", "Item35", "FrmKalendar"),
                            item("MnuRetroAktivno", "Retroaktivna Promena cena", "Item36", "FrmRetroaktivno"),
                            item("MnuTest", "Analiza Tarifnih Paketa", "Item44", "FrmTest"),
                            item("mnubrisanje", "Brisanje podataka", "Item10", "Framebrisanjepodataka"),
                            item("MnuUpdate", "Cenovnik (TELEKOM)", "Item13", "FrmUpdate"),
                            item("MnuTarifne", "Tarifne zone (TELEKOM)", "Item14", "FrmTarifneZone"),
                            item("MnuSaobracaj", "Period slabog saobracaja (TELEKOM)", "Item15", "FrmSaobracaj"),
                            item("MnuPriceGateWay", "Cenovnik ostalih provajdera", "Item31", "FrmCenovnikGateWay"),
                            item("mnuoperater", "Operateri", "Item11", "FrameOperater"),
                            item("mnupassword", "Promena password-a", "Item12", "FramePassword"),
                            item("MnuCompactDataBase", "Pospremi Bazu Podataka", "Item30", "CompactDataBase"),
                            item("MnuExport", "Export...", "ItemExport", "FrmExport"),
                        },
                        false});
    // This menu ends with the separator "mm" and the exit "mmnuExit", the two names the header
    // exports as TrayMenuSeparator and TrayMenuExit.
    tree.append(MenuDef{QStringLiteral("MnuIzvestajMeni"),
                        QStringLiteral("Izvestaj"),
                        QStringLiteral("Item16"),
                        {
                            item("MnuIzvestaj", "Izvestaj o obavljenim razgovorima", "Item17", "FrmIzvestaj"),
                            item("MnuIzvestajGrupni", "GrupeLokala", "Item32", "FrmIzvestajGrupni"),
                            item("mnuDolazni", "Izvestaj Dolaznih Poziva", "Item33", "FrmIzvestajDolazni"),
                            item("MnuInternalCalls", "Izvestaj Internih Poziva", "ItemInternalCalls", "FrmInterni"),
                            item("MnuIzvestajZbirni", "Zbirni Izveštaji Odlazni Pozivi", "Item41", "FrmIzvestajZbirni"),
                            item("mnustanje", "Stanje na racunu", "Item18", "FrmStanje"),
                            item("mnuduguju", "Nenaplaceni razgovori", "Item19", "FrmNenaplaceno"),
                            item("mnuSmena", "Smena", "Item20", "FrmSmena"),
                            item("MnuBusy", "Zauzetost Lokala", "Item42", "FrmIntervalBusy"),
                            item("MnuStatistikaLinija", "Zauzetost tel. Linija", "Item43", "FrmIntervalCOLine"),
                            item("MnuNepoznati", "Nepoznati Brojevi", "Item21", "FrmNepoznati"),
                            item("MnuIgnorisani", "Ignorisani Pozivi", "Item22", "FrmIgnorisani"),
                            item("mnuPoruke", "Poruke Sa Tel. Centrale", "Item40", "FrmMassages"),
                            item("MnuRanijiPodaci", "Raniji Podaci", "Item34", "RanijiPodaci"),
                            item("MnuAlarmi", "Alarmi", "ItemAlarmi", "FrmAlarmi"),
                            item("MnuAlarmPravila", "Pravila alarma", "ItemAlarmPravila", "FrmAlarmPravila"),
                            separator("mm"),
                            item("mmnuExit", "Exit", "Item24", "Exit"),
                        },
                        false});
    // A command with no drop-down: its items list is empty and its command flag true.
    tree.append(
        MenuDef{QStringLiteral("mnuracun"), QStringLiteral("Stampanje racuna"), QStringLiteral("Item25"), {}, true});
    tree.append(MenuDef{QStringLiteral("MnuAboutMeni"),
                        QStringLiteral("About"),
                        QStringLiteral("Item26"),
                        {item("mnuabout", "About", "Item29", "FrmAbout")},
                        false});
    return tree;
}

// Items enabled only for rights level 2 and above; the static list is built once, on first use.
const QStringList &fullRightsItems()
{
    static const QStringList names{
        QStringLiteral("MnuRetroAktivno"), QStringLiteral("MnuAccount"),      QStringLiteral("mnuoperater"),
        QStringLiteral("mnugovornice"),    QStringLiteral("mnudirektne"),     QStringLiteral("MnuLokalSoba"),
        QStringLiteral("mnuSetup"),        QStringLiteral("MnuUpdate"),       QStringLiteral("MnuTarifne"),
        QStringLiteral("MnuSaobracaj"),    QStringLiteral("MnuPriceGateWay"), QStringLiteral("MnuTest"),
        QStringLiteral("MnuExport"),       QStringLiteral("MnuKalendar"),     QStringLiteral("MnuRanijiPodaci"),
        QStringLiteral("MnuAlarmPravila"),
    };
    return names;
}

// Items that need a reading instance on top of full rights.
const QStringList &readingInstanceItems()
{
    static const QStringList names{QStringLiteral("mnuoptions"), QStringLiteral("mnubrisanje"),
                                   QStringLiteral("mnusorce"), QStringLiteral("MnuCompactDataBase")};
    return names;
}

} // namespace

const QList<MenuDef> &mainMenuTree()
{
    static const QList<MenuDef> tree = buildTree();
    return tree;
}

// The full-rights list is checked first, though no name appears in both lists. mnupassword falls
// to None here even though menuRights sets it, since its state depends on the operator's name, not
// on rights.
RightsRule menuRightsRule(const QString &itemName)
{
    if (fullRightsItems().contains(itemName))
        return RightsRule::FullRights;
    if (readingInstanceItems().contains(itemName))
        return RightsRule::FullRightsOnReadingInstance;
    return RightsRule::None;
}

QHash<QString, bool> menuRights(int operatorRights, bool readingInstance, const QString &operatorName)
{
    // Any level of 2 or more counts as full; level 1, the OperatorSession default, disables all 20
    // governed items.
    const bool full = operatorRights >= 2;
    QHash<QString, bool> enabled;
    for (const QString &name : fullRightsItems())
        enabled.insert(name, full);
    // Full rights on another instance enable the 16 full-rights items and leave these 4 disabled.
    for (const QString &name : readingInstanceItems())
        enabled.insert(name, full && readingInstance);
    // An exact, case-sensitive comparison. The returned hash holds 21 names; items absent from it
    // are left as the caller has them.
    enabled.insert(QStringLiteral("mnupassword"), operatorName != QStringLiteral("Supervisor"));
    return enabled;
}

// A new list on every call; mnuracun here is the top-level command, not a drop-down item.
QStringList nonHotelDisabledMenus()
{
    return {QStringLiteral("mnugovornice"), QStringLiteral("mnustanje"), QStringLiteral("mnuSmena"),
            QStringLiteral("mnuracun"), QStringLiteral("mnuduguju")};
}

QStringList nonHotelHiddenMenus()
{
    return {QStringLiteral("MnuLokalSoba")};
}

} // namespace velmora
