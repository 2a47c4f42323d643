#pragma once

#include <QString>

class QTextStream;

namespace velmora {

class Site;

// A new, empty call database for an installation that has none: the whole
// schema, encrypted with a random key of its own.  The key is stored in the
// settings (Startup/DatabasePassword) before the file is made, so a file
// never exists without its key being kept.  An existing file is never
// touched, and a folder that is missing is not made up: a database on a
// share that is not mounted must not quietly be replaced by a new one
// beside it.  Only the application folder itself is created when missing.
// For the same reason a key of its own in the settings is not replaced
// unless asked (force): its file may only be out of reach.  A replaced key
// is kept in a dated line of the settings.
struct NewDatabase
{
    enum class Error {
        None,
        FileExists,         // the file (or a journal of it) is there
        NoFolder,           // the folder of the path does not exist
        KeyInUse,           // the settings hold the key of a database elsewhere
        NoRandomSource,     // no key could be made
        SettingsNotWritten, // the key could not be stored
        CreateFailed,       // the engine could not make the file
    };

    enum class KeyRule {
        Keep,    // refuse while the settings hold a key of a database
        Replace, // replace it all the same (kept in a dated line)
    };

    Error error = Error::None;
    QString path;
    QString keptKeyLine; // the settings line that keeps a replaced key

    bool ok() const { return error == Error::None; }

    // Makes the database at path.
    static NewDatabase create(const QString &path, KeyRule rule = KeyRule::Keep);
    // True when the settings hold a key that is not the built-in one: the
    // database it opens may still exist where it cannot be seen now.
    static bool settingsHoldAKey();
    // What went wrong, in the program's own language.
    QString message() const;
};

// --new-database: a new database at the configured path (Startup/lokacija,
// or telefon.mdb in the application folder); --force replaces a key the
// settings hold.  Writes what it did to out, a failure to err; returns the
// process exit code.
int newDatabaseCommand(const Site &site, QTextStream &out, QTextStream &err, bool force = false);

// Another existing database file chosen by the user becomes the configured
// one (Startup/lokacija).  False when the settings could not be written.
bool useDatabaseFile(const QString &path);

} // namespace velmora
