#include "lessons/file_run.h"

#include "lessons/base_folders.h"
#include "lessons/error_report.h"
#include "lessons/launcher.h"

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
    try {
        m_lastResult = startDetached(m_fileName, m_caseFoldFolder);
        return true;
    } catch (const LaunchError &e) {
        m_lastResult = -e.error();
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace lessons
