/*
 * Turns SIGTERM and SIGINT into a Qt signal through a socket pair. The handler writes the signal
 * number as one byte, and a socket notifier reads it in the event loop and emits stopRequested.
 * runHeadless uses that signal to shut the application down through its normal path.
 */
#include "stopsignals.h"

#include "application.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/logs.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onStopSignal(int signalNumber)
{
    // errno is saved and restored because write may change it inside the interrupted code.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // The pair is made once per process and reused by later instances. Because it is non-blocking,
    // a full buffer makes the handler's write fail instead of blocking.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        UpisiGresku(QStringLiteral("StopSignals"), QStringLiteral("socketpair failed"));
        // Without the pair, no handler is installed here for either signal.
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

StopSignals::~StopSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void StopSignals::readPipe()
{
    char bytes[16];
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    // Several pending signals are read together, and only the signal number in the last byte is
    // emitted.
    if (n > 0)
        emit stopRequested(int(bytes[n - 1]));
}

int runHeadless(Application &app)
{
    app.setHeadless(true);
    StopSignals stop;
    int exitCode = 0;
    bool finished = false;
    QObject::connect(&app, &Application::finished, &app, [&](int code) {
        exitCode = code;
        finished = true;
        QCoreApplication::exit(code);
    });
    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&](int) { app.shutDown(0); });
    if (app.startUp() != Application::StartResult::Running) {
        app.shutDown(1);
        return 1;
    }
    // finished may already have fired during startUp, before any event loop runs.
    if (finished)
        return exitCode;
    QCoreApplication::exec();
    app.shutDown(exitCode);
    return exitCode;
}

} // namespace velmora
