#include "lessons/start_tracker.h"

#include "common/error_report.h"
#include "lessons/application_singleton.h"
#include "lessons/launcher.h"

#include <QTimer>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace lessons {

namespace {

constexpr char kIdPrefix[] = "videolectures-";

QString wineFailure(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("Wine не смог запустить этот урок: процесс прерван сигналом %1")
            .arg(WTERMSIG(status));
    return QStringLiteral("Wine не смог запустить этот урок (код завершения %1)").arg(WEXITSTATUS(status));
}

} // namespace

StartTracker::StartTracker(QObject *parent)
    : QObject(parent)
{
    connect(&ChildReaper::instance(), &ChildReaper::reaped, this, &StartTracker::onReaped);
}

StartTracker &StartTracker::instance()
{
    return applicationSingleton<StartTracker>([] { return new StartTracker; });
}

QByteArray StartTracker::begin(const QByteArray &program)
{
    // Unique among launchers too: our pid, a serial, and the moment.
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const QByteArray id = kIdPrefix + QByteArray::number(::getpid()) + '-' + QByteArray::number(++m_serial)
        + '-' + QByteArray::number(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    Start &start = m_starts[id];
    start.bound = new QTimer(this);
    start.bound->setSingleShot(true);
    connect(start.bound, &QTimer::timeout, this, [this, id] {
        const auto it = m_starts.find(id);
        if (it == m_starts.end())
            return;
        // Without a window list, a program still running after the bound counts as shown.
        if (!m_announced)
            it->second.windowSeen = true;
        end(id, it->second, false);
    });
    start.bound->start(m_timeBound);
    if (++m_pending == 1)
        emit pendingChanged(true);
    emit announce(id, program);
    return id;
}

void StartTracker::started(const QByteArray &id, pid_t pid, bool throughWine)
{
    const auto it = m_starts.find(id);
    if (it == m_starts.end())
        return;
    it->second.pid = pid;
    it->second.throughWine = throughWine;
}

void StartTracker::failed(const QByteArray &id)
{
    const auto it = m_starts.find(id);
    if (it == m_starts.end())
        return;
    end(id, it->second, false);
    m_starts.erase(it);
}

void StartTracker::windowShown(const QByteArray &id)
{
    const auto it = m_starts.find(id);
    if (it == m_starts.end())
        return;
    it->second.windowSeen = true;
    end(id, it->second, true);
}

void StartTracker::processShowedWindow(pid_t pid)
{
    for (auto &[id, start] : m_starts) {
        if (start.pid == pid) {
            start.windowSeen = true;
            end(id, start, false);
        }
    }
}

void StartTracker::end(const QByteArray &id, Start &start, bool byProgram)
{
    if (!start.pending)
        return;
    start.pending = false;
    start.bound->deleteLater();
    start.bound = nullptr;
    emit ended(id, byProgram);
    if (--m_pending == 0)
        emit pendingChanged(false);
}

void StartTracker::onReaped(pid_t pid, int status)
{
    for (auto it = m_starts.begin(); it != m_starts.end(); ++it) {
        if (it->second.pid != pid)
            continue;
        const QByteArray id = it->first;
        const Start start = it->second;
        end(id, it->second, false);
        m_starts.erase(it);
        // After a window the ending is the lesson's own business, whatever its status.
        if (start.throughWine && !start.windowSeen && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            common::reportError(wineFailure(status));
        return;
    }
}

} // namespace lessons
