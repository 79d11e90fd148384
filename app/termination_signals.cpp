#include "app/termination_signals.h"

#include "common/error_report.h"
#include "common/terminate_application.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the signal handler, read by the GUI thread: the only safe way to
// get from a signal to the event loop.
int g_signalPipe[2] = {-1, -1};
// Why the socket could not be made, for the error box once the loop runs.
int g_signalPipeError = 0;

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

int &catchTerminationSignals(int &argc)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        g_signalPipeError = errno;
        return argc;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kTerminationSignals)
        ::sigaction(sig, &action, nullptr);
    return argc;
}

TerminationSignals::TerminationSignals(QObject *context)
{
    if (g_signalPipe[0] < 0) {
        // The program runs on, but a log-off would kill it without its exit sequence.
        const QString message = QString::fromLocal8Bit(std::strerror(g_signalPipeError));
        common::reportErrorLater(context, message);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, context, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) { }
        common::terminateApplication();
    });
}

TerminationSignals::~TerminationSignals()
{
    for (const int sig : kTerminationSignals)
        std::signal(sig, SIG_DFL);
    // The notifier must not watch a closed descriptor, which the next open may reuse.
    m_notifier.reset();
    for (int &fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace app
