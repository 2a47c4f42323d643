#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace velmora {

class Application;

// Turns SIGTERM and SIGINT into a queued Qt signal: the handler only writes
// the signal number into a pipe (async-signal-safe); the event loop reads it
// and the program runs its closing sequence in the normal way.
class StopSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopSignals)

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void stopRequested(int signalNumber);

private:
    void readPipe();
    QSocketNotifier *m_notifier = nullptr;
};

// Runs the reading instance without any window: start-up, the event loop
// until a stop signal or the service-mode end, then the closing sequence.
// Returns the process exit code (non-zero when start-up had to end it).
int runHeadless(Application &app);

} // namespace velmora
