#pragma once

#include "core/db/backup.h"
#include "core/foundation/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

struct RunContext;

namespace db {
class Connection;
}

// Which kinds of calls a deletion takes.
struct DeletionChoice
{
    bool outgoing = true;
    bool incoming = false;
    bool internal = false;
};

// Rows older than a date, per table (Log, Incoming, InternalCall).
struct DeletionCounts
{
    qint64 outgoing = 0;
    qint64 incoming = 0;
    qint64 internal = 0;
};

// Deleting calls up to a date ("Brisanje podataka").  The recent past is
// protected: no call younger than the stale age (ZastareliPoziviDan) is
// ever deleted, and in hotel mode the caller asks before calls that were
// never charged go.  "Up to a date" means before its first moment.
class CallDeletion final
{
public:
    explicit CallDeletion(db::Connection &conn) : m_conn(conn) {}

    // What the date field offers first: today minus the stale age.
    static QDate defaultDate(const QDate &today);
    // True when deleting up to `date` would take calls younger than the
    // stale age.
    static bool tooRecent(const QDate &date, const QDate &today);
    // "Ne mozete brisati podatke mladje od <days> dana".
    static QString tooRecentMessage();
    // The count label's text: "Ukupno zapisa za brisanje <n>".
    static QString countText(qint64 count);

    // Throws db::DbError.
    DeletionCounts counts(const QDate &before);
    // The price of the outgoing calls before the date that were never
    // charged; nullopt when there is none.
    std::optional<Money> unchargedBefore(const QDate &before);
    static QString unchargedQuestion(Money sum);
    // Deletes the chosen kinds in one transaction: all of them or nothing.
    // Returns the rows deleted; throws db::DbError.
    DeletionCounts deleteBefore(const QDate &before, const DeletionChoice &choice);

private:
    db::Connection &m_conn;
};

// Backup copies of the call database ("Backup Database").
namespace backup {
// The folder of the copies: the application folder + "Backup".
QString folder();
// "Telefon" + "dd.MM.yyyy" + "_" + "HHmmss" + ".mdb": one copy per moment,
// so a second copy the same day keeps the first.
QString defaultName(const QDateTime &now);
// Where the save dialog opens: the folder of `lokacija` when set, else
// folder().
QString dialogFolder();
// The consistent, verified copy (see db::backupDatabase).
db::BackupResult take(const QString &databasePath, const QString &key, const QString &target,
                      const db::BackupProgress &progress = {});
} // namespace backup

// Earlier-data mode ("Raniji Podaci"): the report windows read a chosen
// backup copy instead of the current database.  The chosen file is opened
// for reading only and copied with the online backup into the working copy
// "TelefonBackup.mdb" beside the database (where the report templates
// live); the report windows open that copy when they open.  The mode is the
// run's own (RunContext::EarlierData); a start begins on current data.
namespace earlierdata {
QString copyPath(const RunContext &run);
// The file a report window opens now: the working copy in earlier-data
// mode, the database otherwise.
QString reportDatabasePath(const RunContext &run);
// "Baza Podataka nije odgovarajuca".
QString notAppropriateMessage();
// The dialog's title.
QString dialogTitle();
// The menu item's caption in each mode: "Tekući Podaci" while earlier data
// is shown, "Raniji Podaci" otherwise.
QString menuCaption(bool earlier);
// Items that make no sense over earlier data.
QStringList blockedMenus();

struct Switch
{
    bool ok = false;
    bool earlier = false; // the mode after the switch
    QString message;      // for the operator when !ok
    QString detail;       // the engine's words, for the log
    bool cancelled = false;
};
// Switches to the chosen copy.  The current database chosen again keeps
// current-data mode.  A file the key does not open, that is no database or
// that has no table Log leaves the mode as it was.
Switch open(RunContext &run, const QString &chosen, const QString &key, const db::BackupProgress &progress = {});
// Back to the current data.
Switch close(RunContext &run);
} // namespace earlierdata

// The compaction's texts ("Pospremi Bazu Podataka").
namespace compaction {
QString question();
QString lockedMessage();
} // namespace compaction

} // namespace velmora
