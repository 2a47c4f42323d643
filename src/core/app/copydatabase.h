#pragma once

#include <QString>

class QTextStream;

namespace velmora {

class Site;

// --copy-database-to CONNECTION: moves the site's configured encrypted
// database to an empty PostgreSQL database (a "postgresql://..." address
// or "host=... dbname=..." pairs, the password in the password file or
// PGPASSWORD) and, once the copy is verified, makes the settings
// (Startup/lokacija) name the server.  Refused while the program runs on
// the folder, so no call is booked into the file behind the copy.  Progress
// and the verified counts go to out, a failure to err; returns the process
// exit code.
int copyDatabaseCommand(const Site &site, const QString &connection, QTextStream &out, QTextStream &err);

} // namespace velmora
