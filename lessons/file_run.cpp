#include "lessons/file_run.h"

#include "common/error_report.h"
#include "lessons/base_folders.h"
#include "lessons/launcher.h"
#include "lessons/start_tracker.h"

namespace lessons {

FileRun::FileRun(QObject *parent)
    : QObject(parent)
    , m_caseFoldFolder(executableFolder(ownExecutablePath()))
{
}

bool FileRun::execute()
{
    // Without a name the action is disabled rather than failing: nothing runs and
    // nothing is reported, as a disabled action does. No lesson button gets here.
    if (m_fileName.isEmpty())
        return false;
    StartTracker &tracker = StartTracker::instance();
    const QByteArray id = tracker.begin(m_fileName);
    try {
        const Started started
            = startProgram(m_fileName, m_caseFoldFolder, tracker.announced() ? id : QByteArray());
        tracker.started(id, started.pid, started.throughWine);
        m_lastResult = started.pid;
        return true;
    } catch (const LaunchError &e) {
        tracker.failed(id);
        m_lastResult = -e.error();
        common::reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace lessons
