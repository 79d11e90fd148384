#pragma once

#include <QObject>

#include <functional>
#include <sys/types.h>

namespace lessons {

// Collects the exit status of one started child as soon as it ends, so that it
// is never left as a zombie: through a pidfd where the kernel has them, else by
// asking now and then. Nothing else is waited for: no SIGCHLD handler and no
// waitpid(-1), which would take other code's children too.
class ProcessWatch : public QObject {
    Q_OBJECT

public:
    // Opens a pidfd for a child, or returns -1 with errno set when it cannot.
    using PidfdOpener = std::function<int(pid_t)>;

    explicit ProcessWatch(pid_t pid, QObject *parent = nullptr);
    // A seam for tests: an opener that fails takes the polling path.
    ProcessWatch(pid_t pid, const PidfdOpener &openPidfd, QObject *parent = nullptr);
    ~ProcessWatch() override;

    pid_t pid() const { return m_pid; }
    bool running() const { return m_running; }

signals:
    // status as waitpid gives it; emitted once.
    void ended(int status);

private:
    void check();

    pid_t m_pid;
    int m_pidfd = -1;
    bool m_running = true;
};

} // namespace lessons
