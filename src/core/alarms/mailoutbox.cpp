/*
 * Keeps the alarm mail queue in the AlarmPosta table. enqueue() writes a row or extends an open
 * digest, and due() reads the rows whose SledeciPokusaj has come. markSent() and markFailed() then
 * settle each attempt. A row stays pending while Poslato is null, and a failure raises Pokusaja
 * and pushes SledeciPokusaj back by backoffSeconds().
 */
#include "core/alarms/mailoutbox.h"

#include "core/db/database.h"
#include "core/db/dialect.h"

namespace velmora::alarms::outbox {

void enqueue(db::Connection &conn, qint64 ruleId, const QString &recipients, const QString &subject,
             const QString &line, const QDateTime &now, int digestMinutes)
{
    if (digestMinutes > 0) {
        // A digest is open while it is unsent, untried and not yet due. For example, a 15-minute
        // digest opened at 10:00 is due at 10:15, so an alarm at 10:05 is appended to it and one
        // at 10:16 opens a new row.
        db::Statement open = conn.prepare(
            QStringLiteral("SELECT ID FROM AlarmPosta WHERE Pravilo = ? AND Zbirno = 1 AND Poslato IS NULL "
                           "AND Pokusaja = 0 AND SledeciPokusaj > ? ORDER BY ID") +
            db::Dialect::limit(1));
        open.bind(1, ruleId);
        open.bind(2, now);
        if (open.next()) {
            const qint64 id = open.integer(0);
            // The concatenation syntax comes from the dialect; each new line follows a line break,
            // so the digest body holds one alarm per line.
            conn.prepare(QStringLiteral("UPDATE AlarmPosta SET Tekst = %1 WHERE ID = ?")
                             .arg(db::Dialect::concat(QStringLiteral("Tekst"), QStringLiteral("?"))))
                .bind(1, QStringLiteral("\n") + line)
                .bind(2, id)
                .run();
            return;
        }
    }
    db::Statement &q = conn.cached(
        QStringLiteral("INSERT INTO AlarmPosta (Pravilo, Primaoci, Naslov, Tekst, Napravljeno, SledeciPokusaj, "
                       "Pokusaja, Zbirno) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
    q.bind(1, ruleId);
    // Recipients and subject are cut to 255 characters; the body is stored whole.
    q.bind(2, recipients.left(255));
    q.bind(3, subject.left(255));
    q.bind(4, line);
    q.bind(5, now);
    // Without a digest the row is due at once; with one, it is due digestMinutes later, widened to
    // qint64 before multiplying.
    q.bind(6, digestMinutes > 0 ? now.addSecs(qint64(digestMinutes) * 60) : now);
    q.bindBool(7, digestMinutes > 0);
    q.run();
    q.reset();
}

QList<OutgoingMail> due(db::Connection &conn, const QDateTime &now, int limit)
{
    QList<OutgoingMail> mails;
    db::Statement q = conn.prepare(
        QStringLiteral("SELECT ID, Pravilo, Primaoci, Naslov, Tekst, Napravljeno, SledeciPokusaj, Pokusaja, Zbirno "
                       "FROM AlarmPosta WHERE Poslato IS NULL AND SledeciPokusaj <= ? ORDER BY ID") +
        db::Dialect::limitParameter());
    q.bind(1, now);
    q.bind(2, qint64(limit));
    while (q.next()) {
        OutgoingMail m;
        m.id = q.integer(0);
        m.ruleId = q.integer(1);
        m.recipients = q.text(2);
        m.subject = q.text(3);
        m.body = q.text(4);
        m.created = q.dateTime(5);
        m.nextAttempt = q.dateTime(6);
        m.attempts = int(q.integer(7));
        m.digest = q.truth(8);
        mails.append(m);
    }
    return mails;
}

int pendingCount(db::Connection &conn)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM AlarmPosta WHERE Poslato IS NULL"));
    // Zero when the query yields no row.
    return q.next() ? int(q.integer(0)) : 0;
}

void markSent(db::Connection &conn, qint64 id, const QDateTime &when)
{
    // Clearing Greska drops the error text left by earlier failed attempts.
    conn.prepare(QStringLiteral("UPDATE AlarmPosta SET Poslato = ?, Greska = NULL WHERE ID = ?"))
        .bind(1, when)
        .bind(2, id)
        .run();
}

void markFailed(db::Connection &conn, const OutgoingMail &mail, const QDateTime &now, const QString &error)
{
    const int attempts = mail.attempts + 1;
    conn.prepare(QStringLiteral("UPDATE AlarmPosta SET Pokusaja = ?, SledeciPokusaj = ?, Greska = ? WHERE ID = ?"))
        .bind(1, qint64(attempts))
        .bind(2, now.addSecs(backoffSeconds(attempts)))
        .bind(3, error.left(255))
        .bind(4, mail.id)
        .run();
}

int backoffSeconds(int failedAttempts)
{
    // Zero or negative counts mean no wait.
    if (failedAttempts < 1)
        return 0;
    // Doubles from one minute: attempts 1 to 6 wait 1, 2, 4, 8, 16 and 32 minutes. The seventh
    // would be 64 and is capped at 60, and past seven the shift is skipped, so every later attempt
    // waits 60 minutes.
    const int minutes = failedAttempts > 7 ? 60 : qMin(60, 1 << (failedAttempts - 1));
    return minutes * 60;
}

} // namespace velmora::alarms::outbox
