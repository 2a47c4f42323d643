#pragma once

#include "core/alarms/smtpsender.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>

namespace velmora {

namespace db {
class Connection;
}

namespace alarms {

// Sends what the outbox holds and is due at `now`: each message is marked
// sent only after the server took it, and a failed one waits by the
// backoff.  `send` is the mail client (sendMail when empty, or a test's).
// Returns how many were sent.  Throws db::DbError.
using MailClient = std::function<SendResult(const MailSettings &, const QStringList &, const QString &, const QString &)>;
int sendDueMail(db::Connection &conn, const MailSettings &settings, const QDateTime &now,
                const MailClient &send = {});

// The alarm mail sender of a running program: a thread of its own with its
// own database connection, so a mail server that is slow, down or refusing
// never holds the booking.  It looks at the outbox at start (what a
// previous run left is sent once), every half minute and when woken.
class MailWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MailWorker)

public:
    explicit MailWorker(QObject *parent = nullptr);
    ~MailWorker() override;

    // Opens the connection on the worker's thread and starts the rounds.
    void start(const QString &location, const QString &key, const QString &serverPassword);
    void stop();
    bool running() const { return m_thread.isRunning(); }
    // The settings the next round uses (read on the caller's thread).
    void setSettings(const MailSettings &settings);
    // A round now (an alarm was just queued).
    void wake();
    void setIntervalSeconds(int seconds) { m_intervalMs = seconds * 1000; }

signals:
    // After a round that sent or failed something: sent, failed, the last error.
    void roundDone(int sent, int failed, const QString &lastError);

private:
    class Job;
    QThread m_thread;
    QMutex m_settingsLock;
    MailSettings m_settings;
    Job *m_job = nullptr;
    int m_intervalMs = 30000;
};

} // namespace alarms
} // namespace velmora
