#include "lessons/launcher.h"

#include "lessons/case_lookup.h"
#include "lessons/windows_program.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lessons {

namespace {

constexpr int kPollIntervalMs = 500;
constexpr char kNoWineHint[]
    = "Этот урок — программа Windows; чтобы его запустить, установите Wine (пакет wine).";

// RAII for the two posix_spawn attribute objects.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;

    SpawnSetup()
    {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

// Own session, an empty signal mask, default dispositions and only descriptors
// 0-2: the child starts as if from a fresh login, whatever we had set.
int spawnDetached(pid_t *pid, const QByteArray &program, std::initializer_list<QByteArray> args)
{
    SpawnSetup setup;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setflags(
        &setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    // No shell and no PATH search: each argument reaches the program as it is.
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    return ::posix_spawn(pid, program.constData(), &setup.actions, &setup.attr, argv.data(), environ);
}

int pidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool reapIfEnded(pid_t pid)
{
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD: someone else collected it; nothing left to watch either way.
    return r == pid || (r < 0 && errno == ECHILD);
}

} // namespace

LaunchError::LaunchError(int error, const std::string &message)
    : std::runtime_error(message)
    , m_error(error)
{
}

pid_t startDetached(const QByteArray &path, const QByteArray &caseFoldFolder)
{
    QByteArray onDisk = path;
    pid_t pid = -1;
    int error = spawnDetached(&pid, path, {path});
    // The exact path is tried first, so that a course laid out as the table
    // names it costs no directory reads.
    if (error == ENOENT && !caseFoldFolder.isEmpty() && path.startsWith(caseFoldFolder)) {
        const QByteArray found = findIgnoringCase(caseFoldFolder, path.sliced(caseFoldFolder.size()));
        if (!found.isEmpty() && found != path) {
            onDisk = found;
            error = spawnDetached(&pid, onDisk, {onDisk});
        }
    }
    // Only on the kernel's refusal: a binfmt handler for such files goes first.
    if ((error == ENOEXEC || error == EACCES) && isWindowsProgram(onDisk)) {
        const QByteArray wine = wineOnPath();
        if (wine.isEmpty())
            throw LaunchError(error, std::string(std::strerror(error)) + '\n' + kNoWineHint);
        error = spawnDetached(&pid, wine, {QByteArrayLiteral("wine"), onDisk});
    }
    if (error != 0)
        throw LaunchError(error, std::strerror(error));
    ChildReaper::instance().watch(pid);
    return pid;
}

ChildReaper::ChildReaper(QObject *parent)
    : QObject(parent)
    , m_openPidfd(pidfdOpen)
{
}

ChildReaper &ChildReaper::instance()
{
    static ChildReaper reaper;
    return reaper;
}

void ChildReaper::setPidfdOpener(PidfdOpener opener)
{
    m_openPidfd = opener ? std::move(opener) : PidfdOpener(pidfdOpen);
}

void ChildReaper::watch(pid_t pid)
{
    const int fd = m_openPidfd(pid);
    if (fd < 0) {
        watchByPolling(pid);
        return;
    }
    ++m_watched;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd, pid] {
        if (!reapIfEnded(pid))
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        --m_watched;
        emit reaped(pid);
    });
}

void ChildReaper::watchByPolling(pid_t pid)
{
    ++m_watched;
    auto *timer = new QTimer(this);
    timer->setInterval(kPollIntervalMs);
    connect(timer, &QTimer::timeout, this, [this, timer, pid] {
        if (!reapIfEnded(pid))
            return;
        timer->stop();
        timer->deleteLater();
        --m_watched;
        emit reaped(pid);
    });
    timer->start();
}

} // namespace lessons
