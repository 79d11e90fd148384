#include "lessons/process_watch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lessons {

namespace {

constexpr int kPollIntervalMs = 500;

int systemPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ProcessWatch::ProcessWatch(pid_t pid, QObject *parent)
    : ProcessWatch(pid, systemPidfd, parent)
{
}

ProcessWatch::ProcessWatch(pid_t pid, const PidfdOpener &openPidfd, QObject *parent)
    : QObject(parent)
    , m_pid(pid)
    , m_pidfd(openPidfd(pid))
{
    if (m_pidfd >= 0) {
        auto *notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            check();
            if (!m_running)
                notifier->setEnabled(false);
        });
        return;
    }
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        check();
        if (!m_running)
            timer->stop();
    });
    timer->start(kPollIntervalMs);
}

ProcessWatch::~ProcessWatch()
{
    // The notifier watches the descriptor: it goes before the descriptor closes.
    qDeleteAll(findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly));
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

void ProcessWatch::check()
{
    if (!m_running)
        return;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD: someone else collected it; nothing left to watch either way.
    if (r != m_pid && !(r < 0 && errno == ECHILD))
        return;
    m_running = false;
    emit ended(status);
}

} // namespace lessons
