/*
 * Keeps in table DnevniciPrijema, for each journal identity (Oznaka), the booked position
 * (Pozicija), where it stands in the journal file (Pomak) and where the journal lives (Mesto).
 * attachReceiveJournal is the start-up path: it inspects the journal file, finds the booked
 * position from its row, recovers or attaches the file to the RecordBuffer, and installs a
 * position store that later writes through storeJournalPosition. It then makes sure the journal's
 * row exists before placeJournal sets its Mesto, because placeJournal only updates an existing
 * row.
 */
#include "core/db/journalposition.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/foundation/recordbuffer.h"

#include <QFile>

namespace velmora::db {

qsizetype attachReceiveJournal(Connection &conn, RecordBuffer &buffer, const QString &path, const QString &place)
{
    const RecordBuffer::JournalFile file = RecordBuffer::inspectJournal(path);
    QString journal = file.identity;
    qsizetype pending = 0;
    // A damaged journal is recovered from the booked position and file offset, when the database
    // has them.
    if (file.state == RecordBuffer::JournalFile::Damaged) {
        // The database says how far the journal is booked and where that is
        // in the file; found by the identity the header still shows, or by
        // the folder the journal lives in.
        JournalRow row = journal.isEmpty() ? JournalRow() : readJournalRow(conn, journal);
        // When the header shows no identity or its identity has no row, the row with the highest
        // position for this place is used instead.
        if (row.position < 0)
            row = readJournalRowAt(conn, place);
        if (row.position >= 0)
            journal = row.journal;
        // The identity is read back after recovery, so every step below uses whichever identity
        // the buffer ended with.
        pending = buffer.recoverJournal(path, row.position, row.offset, journal);
        journal = buffer.journalIdentity();
    } else {
        qint64 booked = -1;
        if (file.state == RecordBuffer::JournalFile::Current) {
            // Gives -1 when the database has no row for this journal yet.
            booked = readJournalPosition(conn, journal);
        } else {
            // A new journal, or one written before journals had an
            // identity: that one is booked up to the single position of
            // those days.
            journal = RecordBuffer::newJournalIdentity();
            // A journal of the first version is booked from the single old position; a brand-new
            // journal stays at -1.
            if (file.state == RecordBuffer::JournalFile::FirstVersion)
                booked = readFirstVersionJournalPosition(conn);
        }
        pending = buffer.attachJournal(path, booked, journal);
    }
    // conn is captured by reference and must outlive the buffer's use of the store; on a DbError,
    // UpisiGresku gets the code and message and the store returns false instead of throwing.
    buffer.setPositionStore([&conn, journal](qint64 position, qint64 offset) {
        try {
            storeJournalPosition(conn, journal, position, offset);
            return true;
        } catch (const DbError &e) {
            UpisiGresku(QStringLiteral("Prijem zapisa"), QString::number(e.code()) + e.message());
            return false;
        }
    });
    // A journal new to this database gets its row: its pending text is what
    // the database lacks.
    storeJournalPosition(conn, journal, buffer.frontPosition(), buffer.fileOffsetOf(buffer.frontPosition()));
    // The buffer records that its front position is already stored, the same value just written.
    buffer.setStoredPosition(buffer.frontPosition());
    // Runs after storeJournalPosition, which makes sure the row exists, because placeJournal only
    // updates a row.
    placeJournal(conn, journal, place);
    return pending;
}

qint64 readJournalPosition(Connection &conn, const QString &journal)
{
    Statement &q = conn.cached(QStringLiteral("SELECT Pozicija FROM DnevniciPrijema WHERE Oznaka = ?"));
    q.bind(1, journal);
    const qint64 position = q.next() ? q.integer(0) : -1;
    // The cached statement is reset so the next call can bind it again.
    q.reset();
    return position;
}

JournalRow readJournalRow(Connection &conn, const QString &journal)
{
    Statement q = conn.prepare(QStringLiteral("SELECT Pozicija, Pomak FROM DnevniciPrijema WHERE Oznaka = ?"));
    q.bind(1, journal);
    JournalRow row;
    if (q.next()) {
        row.position = q.integer(0);
        // A NULL Pomak is reported as -1, the same as unknown.
        row.offset = q.isNull(1) ? -1 : q.integer(1);
        row.journal = journal;
    }
    return row;
}

JournalRow readJournalRowAt(Connection &conn, const QString &place)
{
    Statement q = conn.prepare(QStringLiteral(
        "SELECT Pozicija, Pomak, Oznaka FROM DnevniciPrijema WHERE Mesto = ? ORDER BY Pozicija DESC LIMIT 1"));
    q.bind(1, place);
    JournalRow row;
    if (q.next()) {
        row.position = q.integer(0);
        row.offset = q.isNull(1) ? -1 : q.integer(1);
        row.journal = q.text(2);
    }
    return row;
}

void storeJournalPosition(Connection &conn, const QString &journal, qint64 position, qint64 offset)
{
    Statement &update =
        conn.cached(QStringLiteral("UPDATE DnevniciPrijema SET Pozicija = ?, Pomak = ? WHERE Oznaka = ?"));
    update.bind(1, position).bind(2, offset).bind(3, journal);
    // No row was updated, so the journal is new and is inserted with an empty Mesto, which
    // placeJournal fills in later.
    if (update.run() == 0) {
        Statement &insert = conn.cached(
            QStringLiteral("INSERT INTO DnevniciPrijema (Oznaka, Pozicija, Pomak, Mesto) VALUES (?, ?, ?, ?)"));
        insert.bind(1, journal).bind(2, position).bind(3, offset).bind(4, QString()).run();
    }
}

void placeJournal(Connection &conn, const QString &journal, const QString &place)
{
    conn.prepare(QStringLiteral("UPDATE DnevniciPrijema SET Mesto = ? WHERE Oznaka = ?"))
        .bind(1, place)
        .bind(2, journal)
        .run();
}

qint64 readFirstVersionJournalPosition(Connection &conn)
{
    // Reads the single row with ID 1; -1 when that row is missing.
    Statement q = conn.prepare(QStringLiteral("SELECT Pozicija FROM PrijemniDnevnik WHERE ID = 1"));
    return q.next() ? q.integer(0) : -1;
}

} // namespace velmora::db
