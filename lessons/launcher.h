#pragma once

#include <QByteArray>
#include <QObject>

#include <QByteArrayList>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <sys/types.h>

namespace lessons {

// A program that could not be started; what() is the system's text for the reason.
class LaunchError : public std::runtime_error {
public:
    LaunchError(int error, const std::string &message);
    int error() const { return m_error; }

private:
    int m_error;
};

struct Started {
    pid_t pid = -1;
    bool throughWine = false;
};

// Starts a program file as a process of its own, without a shell, arguments or
// inherited descriptors beyond 0-2, in a new session, and never waits for it.
// When path does not exist and lies below launcherFolder (ending with '/'), the
// names below that folder are matched whatever their case. A Windows program
// that the kernel refuses runs as "wine PATH", with the wine found on PATH and
// a Cyrillic character type, from the launcher folder's .videolectures/locale
// where the system has none. A startupId goes to the child as DESKTOP_STARTUP_ID.
// Throws LaunchError when the program cannot start.
Started startProgram(
    const QByteArray &path, const QByteArray &launcherFolder, const QByteArray &startupId = {});

// For a background job with nothing to say on our terminal: its input from a
// descriptor and its output to nothing.
struct QuietStreams {
    int input;
};

// Starts program with args (the first being its name), without a shell or a
// PATH search, in its own session with an empty signal mask, default
// dispositions and only descriptors 0-2, which are ours unless quiet is given.
// The environment is ours unless one is given. Returns posix_spawn's error.
int spawnDetached(pid_t *pid, const QByteArray &program, std::initializer_list<QByteArray> args,
    const QByteArrayList *environment = nullptr, const QuietStreams *quiet = nullptr);

// startProgram without a startup ID; returns the child's pid.
pid_t startDetached(const QByteArray &path, const QByteArray &caseFoldFolder = {});

// Collects the exit status of each started child as soon as it ends, so that
// none is left as a zombie. Lives on the GUI thread; instance() is deleted with
// the application object.
class ChildReaper : public QObject {
    Q_OBJECT

public:
    // Opens a pidfd for a child, or returns -1 with errno set when it cannot.
    using PidfdOpener = std::function<int(pid_t)>;

    static ChildReaper &instance();
    void watch(pid_t pid);
    int watchedCount() const { return m_watched; }
    // Tests take the polling path by an opener that fails; empty restores the system's.
    void setPidfdOpener(PidfdOpener opener);

signals:
    // status as waitpid gives it.
    void reaped(pid_t pid, int status);

private:
    explicit ChildReaper(QObject *parent = nullptr);
    void watchByPolling(pid_t pid);

    PidfdOpener m_openPidfd;
    int m_watched = 0;
};

} // namespace lessons
