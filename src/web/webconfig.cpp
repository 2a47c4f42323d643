/*
 * Builds the web view's start values from the settings, putting defaults in place of unusable
 * values.
 */
#include "web/webconfig.h"

#include "core/db/calldatabase.h"
#include "core/foundation/settingkeys.h"

namespace velmora::web {

WebConfig WebConfig::fromSettings(QString *error)
{
    namespace w = keys::web;
    WebConfig c;
    c.enabled = w::Enabled.on();
    const QString address = w::Address.text().trimmed();
    // An address that does not parse falls back to localhost, and its text goes into error.
    if (!c.address.setAddress(address)) {
        c.address = QHostAddress::LocalHost;
        if (error)
            *error = QStringLiteral("[Web] Address \"%1\" nije adresa").arg(address);
    }
    // Only 1..65535 is taken. A value of 0, a negative one or 70000 keeps the default 8080 and
    // overwrites any address message in error.
    const int port = w::Port.integer();
    if (port > 0 && port < 65536)
        c.port = quint16(port);
    else if (error)
        *error = QStringLiteral("[Web] Port \"%1\" nije broj porta").arg(w::Port.text());
    if (!w::Certificate.isMissing())
        c.certificate = w::Certificate.path();
    if (!w::Key.isMissing())
        c.key = w::Key.path();
    c.proxyTls = w::ProxyTls.on();
    // A setting of 0 or below becomes one minute.
    c.idleMinutes = qMax(1, w::IdleMinutes.integer());
    c.databasePath = db::CallDatabase::configuredPath();
    c.databaseKey = db::CallDatabase::configuredPassword();
    c.serverPassword = keys::startup::DatabaseServerPassword.text();
    c.hotel = keys::startup::Hotel.on();
    c.missedRule = reports::loadMissedCallRule().rule;
    return c;
}

} // namespace velmora::web
