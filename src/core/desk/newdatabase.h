#pragma once

#include <QString>

class QTextStream;

namespace velmora {

// A new, empty call database for an installation that has none: the whole
// schema, encrypted with a random key of its own.  The key is stored in the
// settings (Startup/DatabasePassword) before the file is made, so a file
// never exists without its key being kept.  An existing file is never
// touched, and a folder that is missing is not made up: a database on a
// share that is not mounted must not quietly be replaced by a new one
// beside it.  Only the application folder itself is created when missing.
struct NewDatabase
{
    enum class Error {
        None,
        FileExists,         // the file (or a journal of it) is there
        NoFolder,           // the folder of the path does not exist
        NoRandomSource,     // no key could be made
        SettingsNotWritten, // the key could not be stored
        CreateFailed,       // the engine could not make the file
    };

    Error error = Error::None;
    QString path;

    bool ok() const { return error == Error::None; }

    // Makes the database at path.
    static NewDatabase create(const QString &path);
    // What went wrong, in the program's own language.
    QString message() const;
};

// --new-database: a new database at the configured path (Startup/lokacija,
// or telefon.mdb in the application folder).  Writes what it did to out, a
// failure to err; returns the process exit code.
int newDatabaseCommand(QTextStream &out, QTextStream &err);

// Another existing database file chosen by the user becomes the configured
// one (Startup/lokacija).  False when the settings could not be written.
bool useDatabaseFile(const QString &path);

} // namespace velmora
