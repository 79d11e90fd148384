#include "lessons/launcher.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

namespace lessons {

namespace {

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

} // namespace

// The child starts as if from a fresh login, whatever we had set.
int spawnDetached(pid_t *pid, const QByteArray &program, const QByteArrayList &args,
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

} // namespace lessons
