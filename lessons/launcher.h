#pragma once

#include <QByteArray>
#include <QByteArrayList>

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

// For a background job with nothing to say on our terminal: its input from a
// descriptor and its output to nothing.
struct QuietStreams {
    int input;
};

// Starts program with args (the first being its name), without a shell or a
// PATH search, in its own session with an empty signal mask, default
// dispositions and only descriptors 0-2, which are ours unless quiet is given.
// The environment is ours unless one is given. Never waits for it. Returns
// posix_spawn's error.
int spawnDetached(pid_t *pid, const QByteArray &program, const QByteArrayList &args,
    const QByteArrayList *environment = nullptr, const QuietStreams *quiet = nullptr);

} // namespace lessons
