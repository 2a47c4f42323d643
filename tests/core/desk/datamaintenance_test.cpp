// Data maintenance over real encrypted call databases: the deletion's
// protections and its one transaction, the backup taken with the online
// backup while another connection books calls, and the switch to an
// earlier copy of the data.
#include "dbtestsupport.h"

#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/dates.h"
#include "core/foundation/settingkeys.h"

#include <QFile>
#include <QFileInfo>

namespace velmora {
namespace {

// A fixed day keeps the day arithmetic independent of the clock.
const QDate Today(2026, 6, 30);

class DataMaintenanceTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // Points the run at the fixture database, so the earlier-data tests see it as the current
        // data.
        run().DatabasePath = path(QStringLiteral("telefon.mdb"));
    }

    // Books one outgoing call for extension 201 at noon on the given day, with the price turned
    // into Money and the paid flag set as given.
    static void call(db::Connection &conn, const QDate &day, double price = 1.0, bool charged = false)
    {
        conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Cena, naplaceno) VALUES (?, ?, ?, ?)"))
            .bind(1, toIsoText(QDateTime(day, QTime(12, 0))))
            .bind(2, QStringLiteral("201"))
            .bind(3, Money::fromDouble(price))
            .bindBool(4, charged)
            .run();
    }
    // Incoming and internal calls are booked at 08:00 on their day.
    void incoming(const QDate &day)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Incoming (Datum, Lokal) VALUES (?, '201')"))
            .bind(1, toIsoText(QDateTime(day, QTime(8, 0))))
            .run();
    }
    void internal(const QDate &day)
    {
        m_db.prepare(QStringLiteral("INSERT INTO InternalCall (Datum, Lokal) VALUES (?, '201')"))
            .bind(1, toIsoText(QDateTime(day, QTime(8, 0))))
            .run();
    }
    // Returns -1 if the count query yields no row.
    static qint64 count(db::Connection &conn, const QString &table)
    {
        auto q = conn.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
        return q.next() ? q.integer(0) : -1;
    }
};

TEST_F(DataMaintenanceTest, StaleAgeDecidesWhichDatesMayBeDeleted)
{
    set("Startup", "ZastareliPoziviDan", "90");
    struct Case
    {
        int daysBack;
        bool refused;
    };
    // Dates fewer than 90 days back are refused. Exactly 90 days back is already allowed.
    for (const Case c : {Case{0, true}, Case{89, true}, Case{90, false}, Case{91, false}, Case{400, false}})
        EXPECT_EQ(CallDeletion::tooRecent(Today.addDays(-c.daysBack), Today), c.refused) << c.daysBack;
    // The proposed date is the oldest day that is not refused.
    EXPECT_EQ(CallDeletion::defaultDate(Today), Today.addDays(-90));
    EXPECT_EQ(CallDeletion::tooRecentMessage(), QStringLiteral("Ne mozete brisati podatke mladje od 90 dana"));
}

TEST_F(DataMaintenanceTest, DeletesTheChosenKindsBeforeTheDateAndCountsThemFirst)
{
    // 100 days back, past the 90-day limit, so a deletion is allowed.
    const QDate cut = Today.addDays(-100);
    // Two days fall before the cut, one on it and one after it, so each count before the cut is 2.
    for (const QDate &day : {cut.addDays(-30), cut.addDays(-1), cut, cut.addDays(5)}) {
        call(m_db, day);
        incoming(day);
        internal(day);
    }
    CallDeletion deletion(m_db);
    // Counted before anything is deleted, for the confirmation.
    const DeletionCounts shown = deletion.counts(cut);
    EXPECT_EQ(shown.outgoing, 2);
    EXPECT_EQ(shown.incoming, 2);
    EXPECT_EQ(shown.internal, 2);
    EXPECT_EQ(CallDeletion::countText(shown.outgoing), QStringLiteral("Ukupno zapisa za brisanje 2"));

    // Unticked kinds keep their rows.
    const DeletionCounts deleted = deletion.deleteBefore(cut, DeletionChoice{true, false, true});
    EXPECT_EQ(deleted.outgoing, 2);
    EXPECT_EQ(deleted.incoming, 0);
    EXPECT_EQ(deleted.internal, 2);
    EXPECT_EQ(count(m_db, QStringLiteral("Log")), 2);
    // All four incoming rows stay.
    EXPECT_EQ(count(m_db, QStringLiteral("Incoming")), 4);
    EXPECT_EQ(count(m_db, QStringLiteral("InternalCall")), 2);
    // The calls on the day itself and after it stay.
    auto q = m_db.prepare(QStringLiteral("SELECT min(Datum) FROM Log"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), toIsoText(QDateTime(cut, QTime(12, 0))));
}

TEST_F(DataMaintenanceTest, UnchargedCallsBeforeTheDateAreSummedForTheHotelQuestion)
{
    const QDate cut = Today.addDays(-100);
    CallDeletion deletion(m_db);
    // No uncharged call before the date means no sum and no question.
    EXPECT_FALSE(deletion.unchargedBefore(cut).has_value());
    call(m_db, cut.addDays(-3), 12.5, true);
    EXPECT_FALSE(deletion.unchargedBefore(cut).has_value()) << "charged calls ask nothing";
    call(m_db, cut.addDays(-2), 1234.5, false);
    call(m_db, cut.addDays(-1), 0.25, false);
    call(m_db, cut, 99.0, false); // on the day: not deleted, not counted
    const auto sum = deletion.unchargedBefore(cut);
    ASSERT_TRUE(sum.has_value());
    // 1234.5 + 0.25 = 1,234.75. The charged 12.5 and the 99 on the cut day are left out.
    EXPECT_EQ(sum->toString(), QStringLiteral("1,234.75"));
    EXPECT_EQ(CallDeletion::unchargedQuestion(*sum),
              QStringLiteral("U podacima koje zelite da obrisete\r\npostoje nenaplaceni Odlazni razgovori u iznosu od "
                             "1,234.75\r\nDa li zelite da nastavite sa brisanjem"));
}

TEST_F(DataMaintenanceTest, AFailingDeletionLeavesEveryTableAsItWas)
{
    const QDate cut = Today.addDays(-100);
    call(m_db, cut.addDays(-1));
    incoming(cut.addDays(-1));
    // With the internal table gone, the last delete of the three fails.
    m_db.exec(QStringLiteral("DROP TABLE InternalCall"));
    CallDeletion deletion(m_db);
    // The outgoing and incoming deletes ran first, and both of their rows are still there
    // afterwards.
    EXPECT_THROW(deletion.deleteBefore(cut, DeletionChoice{true, true, true}), db::DbError);
    EXPECT_EQ(count(m_db, QStringLiteral("Log")), 1);
    EXPECT_EQ(count(m_db, QStringLiteral("Incoming")), 1);
}

TEST_F(DataMaintenanceTest, BackupWhileAnotherConnectionBooksHoldsEveryCommittedCall)
{
    const QString database = path(QStringLiteral("telefon.mdb"));
    // The committed calls stay in the write-ahead log: a copy of the main
    // file alone would not hold them.
    m_db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    for (int i = 0; i < 50; ++i)
        call(m_db, Today.addDays(-i));
    ASSERT_GT(QFileInfo(database + QStringLiteral("-wal")).size(), 0);

    // A reading instance in the middle of booking: its calls are not
    // committed while the copy is taken.
    db::Connection booking;
    ASSERT_EQ(booking.open(database, QStringLiteral("k")), db::OpenError::None);
    // The immediate transaction takes the write lock, and its seven calls are still uncommitted
    // while the copy runs.
    booking.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; i < 7; ++i)
        call(booking, Today);

    const QString target = path(QStringLiteral("Backup/Telefon30.06.2026_120000.mdb"));
    const db::BackupResult result = backup::take(database, QStringLiteral("k"), target);
    booking.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The copy holds the fifty committed calls and none of the seven pending ones.
    EXPECT_EQ(result.rows.at(QStringLiteral("Log")), 50);

    // Only the finished copy is left beside the target: no -wal file and no .part file.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    db::Connection copy;
    ASSERT_EQ(copy.open(target, QStringLiteral("k")), db::OpenError::None);
    EXPECT_EQ(count(copy, QStringLiteral("Log")), 50);
    // Once committed, the seven calls are in the live database: 50 + 7 = 57.
    EXPECT_EQ(count(m_db, QStringLiteral("Log")), 57);
    db::Connection wrong;
    // A different key does not open the copy.
    EXPECT_EQ(wrong.open(target, QStringLiteral("other")), db::OpenError::WrongKey) << "the copy stays encrypted";
}

TEST_F(DataMaintenanceTest, BackupGoesInStepsAndAStoppedOneLeavesNoFile)
{
    // Three thousand rows make the copy take several progress steps.
    db::Transaction t(m_db);
    for (int i = 0; i < 3000; ++i)
        call(m_db, Today.addDays(-(i % 300)));
    t.commit();
    const QString database = path(QStringLiteral("telefon.mdb"));
    const QString target = path(QStringLiteral("Backup/steps.mdb"));
    QList<int> seen;
    int total = 0;
    // Each step reports pages done and pages in all. Returning true lets the copy go on.
    db::BackupResult result = backup::take(database, QStringLiteral("k"), target, [&](int done, int all) {
        seen << done;
        total = all;
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    // The last report covers every page.
    EXPECT_EQ(seen.last(), total);
    EXPECT_EQ(result.rows.at(QStringLiteral("Log")), 3000);

    QFile::remove(target);
    // Returning false stops at the first step. The result is marked cancelled and leaves neither
    // the target nor a .part file behind.
    result = backup::take(database, QStringLiteral("k"), target, [](int, int) { return false; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(DataMaintenanceTest, CallsCommittedBetweenTheStepsStayOutOfTheCopy)
{
    {
        db::Transaction t(m_db);
        // 40000 rows make sure the copy needs more than one step.
        for (int i = 0; i < 40000; ++i)
            call(m_db, Today.addDays(-(i % 300)));
        t.commit();
    }
    const QString database = path(QStringLiteral("telefon.mdb"));
    db::Connection booking;
    ASSERT_EQ(booking.open(database, QStringLiteral("k")), db::OpenError::None);
    int steps = 0;
    const db::BackupResult result =
        backup::take(database, QStringLiteral("k"), path(QStringLiteral("copy.mdb")), [&](int, int) {
            // A reading instance books while the copy is being taken.
            if (steps++ == 0) {
                db::Transaction t(booking);
                for (int i = 0; i < 5; ++i)
                    call(booking, Today);
                t.commit();
            }
            return true;
        });
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_GT(steps, 1) << "the copy went in more than one step";
    // The copy holds the data as it was when copying began: 40000, without the five added during
    // the copy.
    EXPECT_EQ(result.rows.at(QStringLiteral("Log")), 40000);
    EXPECT_EQ(count(m_db, QStringLiteral("Log")), 40005);
}

TEST_F(DataMaintenanceTest, BackupOfAFileThatDoesNotOpenLeavesNoCopy)
{
    // A text file with a database name, for the not-a-database case.
    QFile text(path(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no database\n");
    text.close();
    struct Case
    {
        QString source;
        QString key;
        db::OpenError error;
    };
    const QString target = path(QStringLiteral("copy.mdb"));
    for (const Case &c : {Case{path(QStringLiteral("telefon.mdb")), QStringLiteral("wrong"), db::OpenError::WrongKey},
                          Case{text.fileName(), QStringLiteral("k"), db::OpenError::NotADatabase},
                          Case{path(QStringLiteral("none.mdb")), QStringLiteral("k"), db::OpenError::FileMissing}}) {
        // Called directly, so the open error of each case can be checked.
        const db::BackupResult result = db::backupDatabase(c.source, c.key, target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.openError, c.error) << c.source.toStdString();
        // No case leaves a target file behind.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(DataMaintenanceTest, EarlierDataReadsAVerifiedCopyOfTheChosenBackup)
{
    const QString database = path(QStringLiteral("telefon.mdb"));
    for (int i = 0; i < 3; ++i)
        call(m_db, Today.addDays(-i));
    const QString chosen = path(QStringLiteral("Backup/Telefon.mdb"));
    ASSERT_TRUE(backup::take(database, QStringLiteral("k"), chosen).ok);
    // Booked after the backup, so the copy has 3 calls and the live data 4.
    call(m_db, Today); // after the backup: only in the current data
    // The chosen file's bytes, kept to check later that it was not written.
    const QByteArray chosenBytes = [&] {
        QFile f(chosen);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    EXPECT_EQ(earlierdata::reportDatabasePath(run()), database);
    // Switching on marks the run as reading earlier data.
    const earlierdata::Switch on = earlierdata::open(run(), chosen, QStringLiteral("k"));
    ASSERT_TRUE(on.ok) << on.detail.toStdString();
    EXPECT_TRUE(on.earlier);
    EXPECT_TRUE(run().EarlierData);
    // Reports read a separate copy named TelefonBackup.mdb, not the chosen file itself.
    EXPECT_EQ(earlierdata::reportDatabasePath(run()), earlierdata::copyPath(run()));
    EXPECT_EQ(QFileInfo(earlierdata::copyPath(run())).fileName(), QStringLiteral("TelefonBackup.mdb"));
    // The mode is this instance's: another instance on the same settings
    // file (a client beside the reading instance) keeps its current data.
    EXPECT_FALSE(keys::run::EarlierData.on());
    RunContext other;
    other.DatabasePath = database;
    EXPECT_EQ(earlierdata::reportDatabasePath(other), database);
    db::Connection reports;
    ASSERT_EQ(reports.open(earlierdata::reportDatabasePath(run()), QStringLiteral("k")), db::OpenError::None);
    // The reports copy has the 3 calls from before the backup.
    EXPECT_EQ(count(reports, QStringLiteral("Log")), 3);
    reports.close();
    QFile after(chosen);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), chosenBytes) << "the chosen copy is only read";

    // Switching off points reports back at the current database.
    const earlierdata::Switch off = earlierdata::close(run());
    EXPECT_TRUE(off.ok);
    EXPECT_FALSE(off.earlier);
    EXPECT_EQ(earlierdata::reportDatabasePath(run()), database);

    // Choosing the current database keeps current data.
    const earlierdata::Switch same = earlierdata::open(run(), database, QStringLiteral("k"));
    EXPECT_TRUE(same.ok);
    EXPECT_FALSE(same.earlier);
    EXPECT_FALSE(run().EarlierData);
}

TEST_F(DataMaintenanceTest, EarlierDataRefusesFilesThatAreNoCallDatabase)
{
    QFile text(path(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 4096 bytes of text, not a database.
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString otherKey = path(QStringLiteral("other.mdb"));
    ASSERT_TRUE(db::createDatabase(otherKey, QStringLiteral("another key")));
    const QString noLog = path(QStringLiteral("nolog.mdb"));
    {
        db::Connection conn;
        // Opens with key k but gets only a table Something and no Log table.
        ASSERT_EQ(conn.open(noLog, QStringLiteral("k"), true), db::OpenError::None);
        conn.exec(QStringLiteral("CREATE TABLE Something (a INTEGER)"));
    }
    // All three files get the same refusal message, and the run keeps reading the current
    // database.
    for (const QString &file : {text.fileName(), otherKey, noLog}) {
        const earlierdata::Switch result = earlierdata::open(run(), file, QStringLiteral("k"));
        EXPECT_FALSE(result.ok) << file.toStdString();
        EXPECT_EQ(result.message, QStringLiteral("Baza Podataka nije odgovarajuca"));
        EXPECT_FALSE(run().EarlierData);
        EXPECT_EQ(earlierdata::reportDatabasePath(run()), path(QStringLiteral("telefon.mdb")));
    }
}

} // namespace
} // namespace velmora
