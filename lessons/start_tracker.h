#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <map>
#include <sys/types.h>

class QTimer;

namespace lessons {

// Each lesson start from before its spawn until its first window appears, its
// process ends, the start fails or the time bound passes: the span the busy
// pointer and the desktop's startup notification show. A start through Wine
// that ends with a failure before any window of it appeared is told in the
// error box. The windowing side reports windows; without one, the time bound
// stands in for the first window.
class StartTracker : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeBound {15000};

    static StartTracker &instance();

    // Set by a windowing side that announces starts and reports windows; only
    // then do children get a startup ID.
    void setAnnounced(bool announced) { m_announced = announced; }
    bool announced() const { return m_announced; }
    void setTimeBound(std::chrono::milliseconds bound) { m_timeBound = bound; }

    // Before a spawn: the start's ID, for DESKTOP_STARTUP_ID.
    QByteArray begin(const QByteArray &program);
    // After it: the process that carries the start.
    void started(const QByteArray &id, pid_t pid, bool throughWine);
    // The spawn failed.
    void failed(const QByteArray &id);

    // From the windowing side: the program of a start said that its first
    // window is up (startup notification "remove"), or a process mapped a window.
    void windowShown(const QByteArray &id);
    void processShowedWindow(pid_t pid);

    bool isPending() const { return m_pending > 0; }

signals:
    // A start begins: the startup notification's "new".
    void announce(const QByteArray &id, const QByteArray &program);
    // A start is no longer shown; byProgram when its program already said so.
    void ended(const QByteArray &id, bool byProgram);
    void pendingChanged(bool pending);

private:
    struct Start {
        pid_t pid = -1;
        bool throughWine = false;
        bool pending = true;
        bool windowSeen = false;
        QTimer *bound = nullptr;
    };

    explicit StartTracker(QObject *parent = nullptr);
    void end(const QByteArray &id, Start &start, bool byProgram);
    void onReaped(pid_t pid, int status);

    std::map<QByteArray, Start> m_starts;
    int m_pending = 0;
    quint64 m_serial = 0;
    bool m_announced = false;
    std::chrono::milliseconds m_timeBound = kTimeBound;
};

} // namespace lessons
