/*
 * Sends the outbox on a thread of its own. MailWorker::start() builds a Job, moves it to the
 * thread and opens the Job's database connection there. Both the Job's timer and wake() run
 * round(), which copies the settings under the lock and hands them to sendDueMail(). stop() runs
 * close() on the worker thread and waits for it, then ends the thread, whose finished signal
 * deletes the Job.
 */
#include "core/alarms/mailworker.h"

#include "core/alarms/alarmrule.h"
#include "core/alarms/mailoutbox.h"
#include "core/db/database.h"
#include "core/db/threadstate.h"
#include "core/foundation/errors.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

namespace velmora::alarms {

int sendDueMail(db::Connection &conn, const MailSettings &settings, const QDateTime &now, const MailClient &send)
{
    int sent = 0;
    for (const OutgoingMail &mail : outbox::due(conn, now)) {
        // The row's own recipients win; a row without any goes to the current settings' list.
        QStringList recipients = splitList(mail.recipients);
        if (recipients.isEmpty())
            recipients = settings.recipients;
        const SendResult result = send ? send(settings, recipients, mail.subject, mail.body)
                                       : sendMail(settings, recipients, mail.subject, mail.body);
        if (result.sent) {
            // The sent time is read after the send, while a failure's next attempt counts from the
            // round's `now`.
            outbox::markSent(conn, mail.id, QDateTime::currentDateTime());
            ++sent;
        } else {
            outbox::markFailed(conn, mail, now, result.error);
        }
    }
    return sent;
}

class MailWorker::Job final : public QObject
{
public:
    // Made without a parent so moveToThread() can move it; deleteLater removes it when the thread
    // finishes.
    Job(MailWorker &owner, int intervalMs) : m_owner(owner), m_intervalMs(intervalMs) {}

    void open(const QString &location, const QString &key, const QString &serverPassword)
    {
        m_conn.setServerPassword(serverPassword);
        // After a failed open no timer is made, and round() returns at once on the closed
        // connection, so nothing is sent until the next start().
        if (m_conn.open(location, key) != db::OpenError::None) {
            ReportErrorLabel(QStringLiteral("Alarm mail"), 0, m_conn.lastErrorText());
            return;
        }
        // Made here on the worker thread, with the job as parent, so its timeouts run on that
        // thread.
        m_timer = new QTimer(this);
        m_timer->setInterval(m_intervalMs);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { round(); });
        m_timer->start();
        round();
    }

    void round()
    {
        if (!m_conn.isOpen())
            return;
        MailSettings settings;
        {
            // Copied under the lock and used unlocked, so a slow server never blocks setSettings()
            // on the caller's thread.
            QMutexLocker lock(&m_owner.m_settingsLock);
            settings = m_owner.m_settings;
        }
        // Only an empty server skips the round. With other setting problems, sendMail refuses each
        // message, and it is put back with a backoff.
        if (!settings.problem().isEmpty() && settings.server.isEmpty())
            return; // no server set: the outbox keeps its messages
        int sent = 0;
        int failed = 0;
        QString lastError;
        // Wraps sendMail to count failures and keep the last error, which sendDueMail does not
        // return.
        const MailClient counting = [&](const MailSettings &s, const QStringList &to, const QString &subject,
                                        const QString &body) {
            SendResult r = sendMail(s, to, subject, body);
            if (!r.sent) {
                ++failed;
                lastError = r.error;
            }
            return r;
        };
        try {
            sent = sendDueMail(m_conn, settings, QDateTime::currentDateTime(), counting);
        } catch (const db::DbError &e) {
            ReportErrorLabel(QStringLiteral("Alarm mail"), e.code(), e.message());
        }
        // Emitted from the worker thread; a round that neither sent nor failed anything emits
        // nothing.
        if (sent > 0 || failed > 0)
            emit m_owner.roundDone(sent, failed, lastError);
    }

    void close()
    {
        // Runs on the worker thread through stop(), so the timer is deleted on the thread it lives
        // on.
        delete m_timer;
        m_timer = nullptr;
        m_conn.close();
    }

private:
    MailWorker &m_owner;
    int m_intervalMs;
    db::Connection m_conn;
    QTimer *m_timer = nullptr;
};

MailWorker::MailWorker(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("AlarmMail"));
    // The job's connection is closed before the thread ends (stop).
    db::releaseThreadStateAtEnd(m_thread);
}

MailWorker::~MailWorker()
{
    stop();
}

void MailWorker::start(const QString &location, const QString &key, const QString &serverPassword)
{
    if (m_thread.isRunning())
        return;
    // The interval is read here, so setIntervalSeconds() takes effect only at a later start().
    m_job = new Job(*this, m_intervalMs);
    m_job->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_job, &QObject::deleteLater);
    m_thread.start();
    // Queued to the job's thread, where the job now lives; start() returns without waiting for the
    // open.
    QMetaObject::invokeMethod(m_job, [job = m_job, location, key, serverPassword] {
        job->open(location, key, serverPassword);
    });
}

void MailWorker::stop()
{
    if (!m_thread.isRunning())
        return;
    // Blocks until close() has run on the worker thread, so the connection is closed before the
    // thread ends; a call from that same thread would deadlock.
    QMetaObject::invokeMethod(m_job, [job = m_job] { job->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Cleared so wake() does nothing after the stop; the Job itself goes by deleteLater.
    m_job = nullptr;
}

void MailWorker::setSettings(const MailSettings &settings)
{
    QMutexLocker lock(&m_settingsLock);
    m_settings = settings;
}

void MailWorker::wake()
{
    // Queued to the worker thread; a wake that arrives during a round is served after it.
    if (m_job && m_thread.isRunning())
        QMetaObject::invokeMethod(m_job, [job = m_job] { job->round(); });
}

} // namespace velmora::alarms
