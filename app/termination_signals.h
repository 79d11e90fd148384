#pragma once

#include <memory>

class QObject;
class QSocketNotifier;

namespace app {

// Call before the toolkit starts: from then on SIGTERM, SIGHUP and SIGINT only
// write a byte into a socket, where one that comes at any moment of start-up
// waits until the loop runs. Returns its argument, for the application
// object's constructor.
int &catchTerminationSignals(int &argc);

// Ends the program through its exit sequence when one of those signals came:
// reads the socket from the event loop of context's thread.
class TerminationSignals {
public:
    // Without the socket it reports why, once the loop runs.
    explicit TerminationSignals(QObject *context);
    // Gives the signals their default actions back and closes the socket.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace app
