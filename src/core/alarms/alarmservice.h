#pragma once

#include "core/alarms/alarmengine.h"
#include "core/alarms/mailworker.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace velmora {

class EventRecords;
class NetworkSession;
class RecordPipeline;

namespace db {
class CallDatabase;
}

namespace alarms {

// The alarms of a running program, owned by its Application
// (Application::alarmService()).  On the reading instance it runs the rules
// after every committed pass, checks the silence once a minute and sends the
// outbox on a thread of its own; every desk sees and acknowledges the alarm
// log.
class AlarmService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlarmService)

public:
    // Over the run's database and record pipeline.  The owner calls
    // closeDatabase() before the database closes and stop() when the run
    // ends.
    AlarmService(db::CallDatabase &database, RecordPipeline &pipeline, QObject *parent = nullptr);
    ~AlarmService() override;

    // Connects to the record pipeline and, when given, to the network
    // input's event records and session (the connection state).
    void install(EventRecords *events = nullptr, NetworkSession *session = nullptr);
    // The rule engine once the database is open on the reading instance;
    // null before or elsewhere.
    AlarmEngine *engine();
    // Tests give the engine a clock of their own (before it starts).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // After the rules or the mail settings changed.
    void reload();
    // The database is about to close: the engine stores its state and goes;
    // a database opened again gets an engine that starts from what was
    // stored.
    void closeDatabase();
    // Stops the mail thread (the closing sequence).
    void stop();

signals:
    void raised(const velmora::alarms::AlarmEntry &entry);

private:
    void connectPipeline();

    db::CallDatabase &m_database;
    RecordPipeline &m_pipeline;
    std::unique_ptr<AlarmEngine> m_engine;
    std::function<QDateTime()> m_clock;
    MailWorker m_mail;
    QTimer m_silenceTimer;
    bool m_pipelineConnected = false;
};

} // namespace alarms
} // namespace velmora
