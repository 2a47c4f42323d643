#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

namespace db {
class Connection;
}

namespace alarms {

// One message waiting in the outbox (a row of AlarmPosta).
struct OutgoingMail
{
    qint64 id = 0;
    qint64 ruleId = 0;
    QString recipients; // "a@x, b@y"
    QString subject;
    QString body;
    QDateTime created;
    QDateTime nextAttempt;
    int attempts = 0;
    bool digest = false;
};

// The outbox of the alarm mail.  An alarm puts its message here in the
// transaction that logs it; the sender takes what is due, marks it sent
// only after the server accepted it, and puts a failed one back with a
// later attempt.  Every value bound; throws db::DbError.
namespace outbox {

// A rule without a digest gets a message of its own, due at once.  A rule
// with one appends the text to its open digest (not yet due, not yet
// tried), or opens one due `digestMinutes` from now.
void enqueue(db::Connection &conn, qint64 ruleId, const QString &recipients, const QString &subject,
             const QString &line, const QDateTime &now, int digestMinutes);
// The unsent messages due at `now`, oldest first.
QList<OutgoingMail> due(db::Connection &conn, const QDateTime &now, int limit = 50);
int pendingCount(db::Connection &conn);
void markSent(db::Connection &conn, qint64 id, const QDateTime &when);
// Counts the attempt and sets the next one by backoff(); the error text
// is kept for the window.
void markFailed(db::Connection &conn, const OutgoingMail &mail, const QDateTime &now, const QString &error);
// Wait before attempt n + 1 after n failed ones: 1, 2, 4 ... minutes, at
// most an hour.
int backoffSeconds(int failedAttempts);

} // namespace outbox

} // namespace alarms
} // namespace velmora
