#pragma once

class QString;

namespace velmora {

class Application;
class FrmMain;

// The notice on the main window while the database is still keyed with the
// key built into the program: it names the command that gives the database
// a key of its own ("Options -> Setup -> Novi ključ baze podataka").  It
// comes at the end of start-up, comes back whenever the notice line is
// cleared, and goes once the key is renewed.  The Supervisor's password
// notice goes first when both are wanted.
void bindDatabaseKeyNotice(Application &app, FrmMain &window);

// The notice as the window shows it.
QString databaseKeyNotice(const FrmMain &window);

} // namespace velmora
