/*
 * Ties each web page to the main-menu item that guards it, and decides from that item whether an
 * operator may open the page, so the web view follows the same rights as the desk's menu.
 */
#include "web/webaccess.h"

#include "core/foundation/menurights.h"

namespace velmora::web {

QString pageMenuItem(WebPage page)
{
    switch (page) {
    case WebPage::Live:
        return QString(); // what the main window shows anyone logged in
    case WebPage::Outgoing:
        return QStringLiteral("MnuIzvestaj");
    case WebPage::Incoming:
        return QStringLiteral("mnuDolazni");
    case WebPage::Internal:
        return QStringLiteral("MnuInternalCalls");
    case WebPage::Summary:
        return QStringLiteral("MnuIzvestajZbirni");
    case WebPage::Hotel:
        return QStringLiteral("mnuduguju");
    case WebPage::Alarms:
        return QStringLiteral("MnuAlarmi");
    case WebPage::Export:
        return QStringLiteral("MnuExport");
    }
    // Reached only for a value outside the enumeration; the empty item makes pageAllowed let the
    // page through.
    return QString();
}

bool pageAllowed(WebPage page, const WebOperator &op, bool hotel, bool readingInstance)
{
    const QString item = pageMenuItem(page);
    if (item.isEmpty())
        return true;
    if (!hotel && nonHotelDisabledMenus().contains(item))
        return false;
    // An item the rights table does not list counts as allowed, through the default passed to
    // value().
    return menuRights(op.rights, readingInstance, op.name).value(item, true);
}

} // namespace velmora::web
