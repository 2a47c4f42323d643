#pragma once

#include "core/reports/missedcalls.h"

#include <QHostAddress>
#include <QString>

namespace velmora::web {

// What the web view is started with, read from the settings on the
// program's thread (the server runs on a thread of its own and reads no
// settings).
struct WebConfig
{
    bool enabled = false;
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    QString certificate; // PEM files; both set: TLS
    QString key;
    bool proxyTls = false;
    int idleMinutes = 20;
    // The call database the server reads over a connection of its own.
    QString databasePath;
    QString databaseKey;
    QString serverPassword;
    bool hotel = false;
    reports::MissedCallRule missedRule;
    bool readingInstance = false;
    // The program's folder: the report templates of a server database.
    QString applicationFolder;

    bool tls() const { return !certificate.isEmpty() && !key.isEmpty(); }
    // Cookies marked Secure: the browser reaches the pages over HTTPS.
    bool secureCookies() const { return tls() || proxyTls; }

    // The [Web] keys, the database of Startup/lokacija and hotel mode.
    // `error` gets what cannot be used (an address that is none).
    static WebConfig fromSettings(QString *error = nullptr);
};

} // namespace velmora::web
