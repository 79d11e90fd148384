#include "lessons/launcher.h"

#include "lessons/application_singleton.h"
#include "lessons/case_lookup.h"
#include "lessons/windows_program.h"
#include "lessons/wine_environment.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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
constexpr char kNoWine32Hint[]
    = "Этот урок — 32-разрядная программа Windows; чтобы его запустить, установите "
      "32-разрядную часть Wine: пакет wine32 после sudo dpkg --add-architecture i386 "
      "и sudo apt update.";
constexpr char kCarriedLocales[] = ".videolectures/locale";
constexpr char kSystemLocales[] = "/usr/lib/locale";
constexpr char kDevNull[] = "/dev/null";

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

QByteArrayList ownEnvironment()
{
    QByteArrayList result;
    for (char **entry = environ; *entry; ++entry)
        result.append(QByteArray(*entry));
    return result;
}

QByteArray carriedLocales(const QByteArray &launcherFolder)
{
    if (launcherFolder.isEmpty())
        return {};
    const QByteArray folder = launcherFolder + kCarriedLocales;
    return ::access(QByteArray(folder + "/ru_RU.UTF-8/LC_CTYPE").constData(), R_OK) == 0 ? folder
                                                                                         : QByteArray();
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

bool reapIfEnded(pid_t pid, int &status)
{
    status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD: someone else collected it; nothing left to watch either way.
    return r == pid || (r < 0 && errno == ECHILD);
}

} // namespace

// The child starts as if from a fresh login, whatever we had set.
int spawnDetached(pid_t *pid, const QByteArray &program, std::initializer_list<QByteArray> args,
    const QByteArrayList *environment, const QuietStreams *quiet)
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
    if (quiet) {
        posix_spawn_file_actions_adddup2(&setup.actions, quiet->input, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, kDevNull, O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    // No shell and no PATH search: each argument reaches the program as it is.
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    if (environment) {
        envp.reserve(environment->size() + 1);
        for (const QByteArray &entry : *environment)
            envp.push_back(const_cast<char *>(entry.constData()));
        envp.push_back(nullptr);
    }
    return ::posix_spawn(pid, program.constData(), &setup.actions, &setup.attr, argv.data(),
        environment ? envp.data() : environ);
}

LaunchError::LaunchError(int error, const std::string &message)
    : std::runtime_error(message)
    , m_error(error)
{
}

Started startProgram(const QByteArray &path, const QByteArray &launcherFolder, const QByteArray &startupId)
{
    // Native programs get the launcher's environment as it is, and no copy of it
    // is made for them unless a startup ID goes in.
    QByteArrayList withId;
    if (!startupId.isEmpty()) {
        withId = ownEnvironment();
        putVariable(withId, "DESKTOP_STARTUP_ID", startupId);
    }
    const QByteArrayList *environment = startupId.isEmpty() ? nullptr : &withId;

    QByteArray onDisk = path;
    Started started;
    int error = spawnDetached(&started.pid, path, {path}, environment);
    // The exact path is tried first, so that a course laid out as the table
    // names it costs no directory reads.
    if (error == ENOENT && !launcherFolder.isEmpty() && path.startsWith(launcherFolder)) {
        const QByteArray found = findIgnoringCase(launcherFolder, path.sliced(launcherFolder.size()));
        if (!found.isEmpty() && found != path) {
            onDisk = found;
            error = spawnDetached(&started.pid, onDisk, {onDisk}, environment);
        }
    }
    // Only on the kernel's refusal: a binfmt handler for such files goes first.
    const int machine = error == ENOEXEC || error == EACCES ? windowsMachine(onDisk) : -1;
    if (machine >= 0) {
        const QByteArray wine = wineOnPath();
        if (wine.isEmpty())
            throw LaunchError(error, std::string(std::strerror(error)) + '\n' + kNoWineHint);
        // Wine would first spend seconds on its settings folder, then end without a word.
        if (machine == kMachineI386 && wine32Part(wine) == Wine32::Missing)
            throw LaunchError(error, std::string(std::strerror(error)) + '\n' + kNoWine32Hint);
        const QByteArrayList wineEnv = wineEnvironment(environment ? *environment : ownEnvironment(),
            {localeInstalled, carriedLocales(launcherFolder), kSystemLocales});
        error = spawnDetached(&started.pid, wine, {QByteArrayLiteral("wine"), onDisk}, &wineEnv);
        started.throughWine = true;
    }
    if (error != 0)
        throw LaunchError(error, std::strerror(error));
    ChildReaper::instance().watch(started.pid);
    return started;
}

pid_t startDetached(const QByteArray &path, const QByteArray &caseFoldFolder)
{
    return startProgram(path, caseFoldFolder).pid;
}

ChildReaper::ChildReaper(QObject *parent)
    : QObject(parent)
    , m_openPidfd(pidfdOpen)
{
}

ChildReaper &ChildReaper::instance()
{
    return applicationSingleton<ChildReaper>([] { return new ChildReaper; });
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
        int status = 0;
        if (!reapIfEnded(pid, status))
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        --m_watched;
        emit reaped(pid, status);
    });
}

void ChildReaper::watchByPolling(pid_t pid)
{
    ++m_watched;
    auto *timer = new QTimer(this);
    timer->setInterval(kPollIntervalMs);
    connect(timer, &QTimer::timeout, this, [this, timer, pid] {
        int status = 0;
        if (!reapIfEnded(pid, status))
            return;
        timer->stop();
        timer->deleteLater();
        --m_watched;
        emit reaped(pid, status);
    });
    timer->start();
}

} // namespace lessons
