/*
 * Creates a new, empty, encrypted call database and keeps its key in the settings, refusing
 * whenever that could hide or split an existing database. create() checks in a fixed order:
 * existing file or journal, folder, key rule, then random key. It keeps a replaced key, writes the
 * new key and then makes the file; if the engine fails and leaves nothing on disk, the settings
 * are put back. message() and newDatabaseCommand turn the resulting error into text.
 */
#include "newdatabase.h"

#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace velmora {

namespace {

// A journal left without its file would be replayed into the new one.
bool fileOrJournalExists(const QString &path)
{
    // Checks the path itself and the same path with -wal and with -journal appended.
    for (const char *suffix : {"", "-wal", "-journal"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return true;
    }
    return false;
}

bool inApplicationFolder(const QString &path)
{
    // Compares the folder holding path with the application folder, both made absolute and
    // cleaned.
    return QDir::cleanPath(QFileInfo(path).absolutePath()) ==
           QDir::cleanPath(QFileInfo(AppFolder::path()).absoluteFilePath());
}

} // namespace

bool NewDatabase::settingsHoldAKey()
{
    // A missing key, or one equal to the built-in DefaultPassword, counts as no key.
    return !keys::startup::DatabasePassword.isMissing() &&
           keys::startup::DatabasePassword.text() != db::CallDatabase::DefaultPassword;
}

NewDatabase NewDatabase::create(const QString &path, KeyRule rule)
{
    NewDatabase r;
    r.path = path;
    if (fileOrJournalExists(path)) {
        r.error = Error::FileExists;
        return r;
    }
    // The existence check comes first, so the application folder is never created for a path that
    // is refused as existing.
    if (inApplicationFolder(path))
        AppFolder::create();
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        r.error = Error::NoFolder;
        return r;
    }
    const bool replacing = settingsHoldAKey();
    // Read before any write, so that a failed create can restore it; an empty value means the
    // setting was missing.
    const QString previousKey =
        keys::startup::DatabasePassword.isMissing() ? QString() : keys::startup::DatabasePassword.text();
    if (replacing && rule == KeyRule::Keep) {
        r.error = Error::KeyInUse;
        return r;
    }
    const QString key = db::CallDatabase::newRandomKey();
    if (key.isEmpty()) {
        r.error = Error::NoRandomSource;
        return r;
    }
    if (replacing) {
        // The old key is stored in its own line before the new one overwrites it; an empty line
        // name means that store failed, and the new key is then not written.
        r.keptKeyLine = db::CallDatabase::keepReplacedKey(keys::startup::DatabasePassword.text());
        if (r.keptKeyLine.isEmpty()) {
            r.error = Error::SettingsNotWritten;
            return r;
        }
    }
    if (!keys::startup::DatabasePassword.write(key)) {
        r.error = Error::SettingsNotWritten;
        return r;
    }
    if (!db::createDatabase(path, key)) {
        r.error = Error::CreateFailed;
        // Nothing was made: the settings go back to the key they held, so
        // a second try is no replacement.
        if (!fileOrJournalExists(path)) {
            // If a file or journal was left behind, the new key stays in the settings, since it
            // may belong to that file.
            const QString section = keys::startup::DatabasePassword.sectionName();
            // A key that was missing is removed again rather than written back as empty.
            if (previousKey.isEmpty())
                FamilyMember{section, keys::startup::DatabasePassword.keyName(), QString()}.remove();
            else
                keys::startup::DatabasePassword.write(previousKey);
            // keptKeyLine is cleared only when its line was removed, so a caller still sees a line
            // that remains in the settings.
            if (!r.keptKeyLine.isEmpty() && FamilyMember{section, r.keptKeyLine, QString()}.remove())
                r.keptKeyLine.clear();
        }
    }
    return r;
}

QString NewDatabase::message() const
{
    switch (error) {
    case Error::None:
        return QStringLiteral("Nova baza podataka je napravljena: ") + path;
    case Error::FileExists:
        return QStringLiteral("Datoteka već postoji i neće biti promenjena: ") + path;
    case Error::NoFolder:
        return QStringLiteral("Ne postoji folder za bazu podataka: ") + QFileInfo(path).absolutePath() +
               QStringLiteral("\nAko je to mrežni disk, proverite da li je dostupan.");
    case Error::KeyInUse:
        return MessageOr(443, QStringLiteral("Podešavanja čuvaju ključ baze podataka koja nije na ovoj putanji: "
                                             "ako je na mrežnom disku koji nije dostupan, nova baza bi odvojila "
                                             "nove pozive od dosadašnjih.")) +
               QStringLiteral("\n") + path;
    case Error::NoRandomSource:
        return QStringLiteral("Ne mogu da napravim ključ baze podataka (nema izvora slučajnih brojeva).");
    case Error::SettingsNotWritten:
        return QStringLiteral("Ne mogu da upišem podešavanja: ") + settings().AppIniFileName();
    case Error::CreateFailed:
        // CreateFailed leaves the switch and gets the generic message below.
        break;
    }
    return QStringLiteral("Ne mogu da napravim bazu podataka (vidi ErrorLog.txt): ") + path;
}

int newDatabaseCommand(const Site &site, QTextStream &out, QTextStream &err, bool force)
{
    // force chooses KeyRule::Replace; without it, a key belonging to another database stops the
    // command with KeyInUse.
    const NewDatabase r = NewDatabase::create(db::CallDatabase::configuredPath(),
                                              force ? NewDatabase::KeyRule::Replace : NewDatabase::KeyRule::Keep);
    switch (r.error) {
    case NewDatabase::Error::None:
        out << "New empty database created: " << r.path << "\n"
            << "  its key is kept in " << site.settingsFilePath() << "\n";
        if (!r.keptKeyLine.isEmpty())
            out << "  the key it replaced is kept there as " << r.keptKeyLine << "\n";
        return 0;
    case NewDatabase::Error::KeyInUse:
        err << "The settings hold the key of a database that is not at " << r.path << "\n"
            << "  (is a network share not mounted?) Nothing was created. Mount the share and start\n"
            << "  again, or run --new-database --force to make a new database all the same (the\n"
            << "  old key stays in " << site.settingsFilePath() << ").\n";
        break;
    case NewDatabase::Error::FileExists:
        err << "The database file already exists and is left as it is: " << r.path << "\n";
        break;
    case NewDatabase::Error::NoFolder:
        err << "The folder of the database does not exist: " << QFileInfo(r.path).absolutePath() << "\n"
            << "  (is a network share not mounted?) Nothing was created.\n";
        break;
    case NewDatabase::Error::NoRandomSource:
        err << "No random source for the database key\n";
        break;
    case NewDatabase::Error::SettingsNotWritten:
        err << "Cannot write the settings file " << site.settingsFilePath() << "\n";
        break;
    case NewDatabase::Error::CreateFailed:
        err << "Cannot create the database " << r.path << " (see ErrorLog.txt)\n";
        break;
    }
    // Every error ends here with exit code 1; only success returns 0.
    return 1;
}

bool useDatabaseFile(const QString &path)
{
    // Only the setting is written; the file at path is not opened or checked here.
    return keys::startup::DatabaseLocation.write(path);
}

} // namespace velmora
