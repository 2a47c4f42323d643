/*
 * Deletes calls up to a date, names and takes backup copies, switches the report windows to and
 * from a chosen copy, and supplies the compaction texts. Deletion turns the cut-off date into the
 * ISO text of its midnight. counts and unchargedBefore let the caller ask first, and deleteBefore
 * then removes the chosen tables in one transaction. Earlier-data mode copies the chosen file
 * under a check name and confirms it has table Log. Only then does it replace the working copy and
 * set RunContext::EarlierData, which reportDatabasePath reads. Texts prefer numbered interface
 * messages and fall back to built-in wording.
 */
#include "core/desk/datamaintenance.h"

#include "core/db/database.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/dates.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/calllog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

// Calls "up to a date" are those before its first moment.
QString startOf(const QDate &date)
{
    // Midnight of the date is the cut-off, and the comparisons are strict, so calls on the date
    // itself are never counted or deleted.
    return toIsoText(QDateTime(date, QTime(0, 0)));
}

qint64 countBefore(db::Connection &conn, const QString &table, const QDate &before)
{
    // Only the date is bound; the table name is put into the text, and this file passes only the
    // fixed names Incoming and InternalCall.
    db::Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE Datum < ?").arg(table));
    q.bind(1, startOf(before));
    // If no row comes back, the count is 0.
    return q.next() ? q.integer(0) : 0;
}

int deleteFrom(db::Connection &conn, const QString &table, const QDate &before)
{
    db::Statement del = conn.prepare(QStringLiteral("DELETE FROM %1 WHERE Datum < ?").arg(table));
    del.bind(1, startOf(before));
    // The value from run() is returned as the number of deleted rows.
    return del.run();
}

// Two numbered texts around a value when interface texts are available,
// else the built-in wording.
QString around(qint16 first, qint16 second, const QString &value, const QString &builtIn)
{
    // The numbered texts are used only when at least one of them is non-empty. Otherwise the
    // built-in sentence is returned, and it already contains the value.
    if (runContext().TextsAvailable) {
        const QString a = MessageText(first);
        const QString b = MessageText(second);
        if (!a.isEmpty() || !b.isEmpty())
            return a + value + b;
    }
    return builtIn;
}

} // namespace

QDate CallDeletion::defaultDate(const QDate &today)
{
    // With a stale age of 30 days, the date field starts at today minus 30.
    return today.addDays(-keys::startup::StaleCallDays.integer());
}

bool CallDeletion::tooRecent(const QDate &date, const QDate &today)
{
    // The default date itself is allowed. For a stale age of 30, today minus 30 passes and today
    // minus 29 is refused, because deleting before that date's midnight would take calls younger
    // than 30 days.
    return date > defaultDate(today);
}

QString CallDeletion::tooRecentMessage()
{
    const QString days = QString::number(keys::startup::StaleCallDays.integer());
    return around(26, 27, days,
                  QStringLiteral("Ne mozete brisati podatke mladje od ") + days + QStringLiteral(" dana"));
}

QString CallDeletion::countText(qint64 count)
{
    return MessageOr(136, QStringLiteral("Ukupno zapisa za brisanje")) + u' ' + QString::number(count);
}

DeletionCounts CallDeletion::counts(const QDate &before)
{
    DeletionCounts counts;
    // Outgoing calls are counted through CallLog; Incoming and InternalCall use the local helper
    // on their own tables.
    counts.outgoing = CallLog(m_conn).countBefore(QDateTime(before, QTime(0, 0)), false);
    counts.incoming = countBefore(m_conn, QStringLiteral("Incoming"), before);
    counts.internal = countBefore(m_conn, QStringLiteral("InternalCall"), before);
    return counts;
}

std::optional<Money> CallDeletion::unchargedBefore(const QDate &before)
{
    return CallLog(m_conn).unpaidTotalBefore(QDateTime(before, QTime(0, 0)));
}

QString CallDeletion::unchargedQuestion(Money sum)
{
    // Only text 28 decides whether the numbered wording is used; text 29 is appended after the sum
    // either way.
    if (runContext().TextsAvailable && !MessageText(28).isEmpty())
        return MessageText(28) + u' ' + sum.toString() + QStringLiteral("\r\n") + MessageText(29);
    return QStringLiteral("U podacima koje zelite da obrisete\r\npostoje nenaplaceni Odlazni razgovori u iznosu od ") +
           sum.toString() + QStringLiteral("\r\nDa li zelite da nastavite sa brisanjem");
}

DeletionCounts CallDeletion::deleteBefore(const QDate &before, const DeletionChoice &choice)
{
    DeletionCounts deleted;
    // The commit is reached only after every chosen delete has run; an exception from any of them
    // skips it. Kinds that were not chosen stay 0 in the result.
    db::Transaction t(m_conn);
    if (choice.outgoing)
        deleted.outgoing = CallLog(m_conn).deleteBefore(QDateTime(before, QTime(0, 0)));
    if (choice.incoming)
        deleted.incoming = deleteFrom(m_conn, QStringLiteral("Incoming"), before);
    if (choice.internal)
        deleted.internal = deleteFrom(m_conn, QStringLiteral("InternalCall"), before);
    t.commit();
    return deleted;
}

namespace backup {

QString folder()
{
    return AppFolder::file(QStringLiteral("Backup"));
}

QString defaultName(const QDateTime &now)
{
    // The time of day down to the second is part of the name, so two copies taken on one day get
    // different names.
    return QStringLiteral("Telefon") + now.toString(QStringLiteral("dd.MM.yyyy_HHmmss")) + QStringLiteral(".mdb");
}

QString dialogFolder()
{
    // The stored location may be a folder or a file; for a file, the dialog opens in the folder
    // that holds it.
    const QString location = keys::startup::DatabaseLocation.textOr(QString());
    if (location.isEmpty())
        return folder();
    const QFileInfo info(location);
    return info.isDir() ? location : info.absolutePath();
}

db::BackupResult take(const QString &databasePath, const QString &key, const QString &target,
                      const db::BackupProgress &progress)
{
    // The target's folder is created if it is missing, so a copy can go into a new Backup folder.
    QDir().mkpath(QFileInfo(target).absolutePath());
    return db::backupDatabase(databasePath, key, target, false, progress);
}

} // namespace backup

namespace earlierdata {

QString copyPath(const RunContext &run)
{
    return QFileInfo(run.DatabasePath).absoluteDir().filePath(QStringLiteral("TelefonBackup.mdb"));
}

QString reportDatabasePath(const RunContext &run)
{
    // The working copy is used only when the flag is set and the file still exists; otherwise
    // reports read the live database.
    if (run.EarlierData && QFileInfo::exists(copyPath(run)))
        return copyPath(run);
    return run.DatabasePath;
}

QString notAppropriateMessage()
{
    // When interface texts are available, the English wording is returned, else the built-in one.
    return runContext().TextsAvailable ? QStringLiteral("Database is not appropriate")
                                       : QStringLiteral("Baza Podataka nije odgovarajuca");
}

QString dialogTitle()
{
    return MessageOr(153, QStringLiteral("Odaberite Rezervnu Kopiju Baze Zapisa Tel. razgovora"));
}

QString menuCaption(bool earlier)
{
    return earlier ? MessageOr(151, QStringLiteral("Tekući Podaci")) : MessageOr(152, QStringLiteral("Raniji Podaci"));
}

QStringList blockedMenus()
{
    return {QStringLiteral("mnuracun"), QStringLiteral("mnustanje"), QStringLiteral("MnuNepoznati"),
            QStringLiteral("MnuIgnorisani"), QStringLiteral("MnuCompactDataBase")};
}

Switch open(RunContext &run, const QString &chosen, const QString &key, const db::BackupProgress &progress)
{
    Switch result;
    const QString chosenPath = QFileInfo(chosen).absoluteFilePath();
    // The absolute paths are compared without regard to case. Choosing the live database again
    // just leaves earlier-data mode.
    if (chosenPath.compare(QFileInfo(run.DatabasePath).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return close(run);
    const QString copy = copyPath(run);

    // Checked under a name of its own, so a refused file leaves the working
    // copy of an earlier choice as it was.
    const QString checked = copy + QStringLiteral(".check");
    const db::BackupResult copied = db::backupDatabase(chosenPath, key, checked, true, progress);
    if (copied.cancelled) {
        result.cancelled = true;
        return result;
    }
    // The engine's words go to detail for the log, while the operator sees the general message.
    if (!copied.ok) {
        result.message = notAppropriateMessage();
        result.detail = copied.message;
        return result;
    }
    // A file without table Log is not taken as a call database; the checked copy is removed and
    // the mode stays as it was.
    if (copied.rows.find(QStringLiteral("Log")) == copied.rows.end()) {
        QFile::remove(checked);
        result.message = notAppropriateMessage();
        result.detail = QStringLiteral("No table Log in %1").arg(chosenPath);
        return result;
    }
    // The old working copy's side files are removed with it, so the renamed copy is not paired
    // with journal files left by the copy it replaces.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(copy + QLatin1String(suffix));
    QFile::remove(copy);
    // QFile::rename fails while the target exists, which is why the old copy is removed first. If
    // the rename still fails, the check file is removed.
    if (!QFile::rename(checked, copy)) {
        QFile::remove(checked);
        result.message = notAppropriateMessage();
        result.detail = QStringLiteral("Cannot write %1").arg(copy);
        return result;
    }
    // The mode changes only here, after the new working copy is in place.
    run.EarlierData = true;
    result.ok = true;
    result.earlier = true;
    return result;
}

Switch close(RunContext &run)
{
    // Closing always succeeds and leaves the working copy on disk; earlier stays false in the
    // result.
    run.EarlierData = false;
    Switch result;
    result.ok = true;
    return result;
}

} // namespace earlierdata

namespace compaction {

QString question()
{
    // Three numbered texts, the question last after a blank line.
    return MessageOr(197, QStringLiteral("Program će se nakon uspešnog pospremanja baze podataka isključiti")) +
           QStringLiteral("\r\n") + MessageOr(198, QStringLiteral("Nakon toga ponovo pokrenite program")) +
           QStringLiteral("\r\n\r\n") +
           MessageOr(199, QStringLiteral("Da li želite da nastavite sa pospremanjem Baze Podataka"));
}

QString lockedMessage()
{
    // Same pattern: English when interface texts are available, otherwise the built-in wording.
    if (runContext().TextsAvailable)
        return QStringLiteral("can not be compacted database\r\nturn off all applications acceding\r\n The program "
                              "finishes running, start it again");
    return QStringLiteral("Ne moze se pospremiti Baza Podataka\r\nPogasite sve aplikacije koje joj "
                          "pristupaju\r\nProgram završava sa radom, startujte ga ponovo");
}

} // namespace compaction

} // namespace velmora
