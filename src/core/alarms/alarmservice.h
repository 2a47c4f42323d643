#pragma once

#include "core/alarms/alarmengine.h"
#include "core/alarms/mailworker.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace velmora {

class Application;
class NetworkInput;

namespace alarms {

// The alarms of a running program, a child of its Application (found with
// of()).  On the reading instance it runs the rules after every committed
// pass, checks the silence once a minute and sends the outbox on a thread
// of its own; every desk sees and acknowledges the alarm log.
class AlarmService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlarmService)

public:
    // Connects to the application's pipeline and, when given, to the
    // network input (event records, the connection state).
    static AlarmService &install(Application &app, NetworkInput *network);
    // The service of the application (made on first use).
    static AlarmService &of(Application &app);
    ~AlarmService() override;

    Application &application() { return m_app; }
    // The rule engine once the database is open on the reading instance;
    // null before or elsewhere.
    AlarmEngine *engine();
    // Tests give the engine a clock of their own (before it starts).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // After the rules or the mail settings changed.
    void reload();
    // Stops the mail thread (the closing sequence).
    void stop();

signals:
    void raised(const velmora::alarms::AlarmEntry &entry);

private:
    explicit AlarmService(Application &app);
    void connectPipeline();

    Application &m_app;
    std::unique_ptr<AlarmEngine> m_engine;
    std::function<QDateTime()> m_clock;
    MailWorker m_mail;
    QTimer m_silenceTimer;
    bool m_pipelineConnected = false;
};

} // namespace alarms
} // namespace velmora
