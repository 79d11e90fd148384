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
    // An empty name is not special: the start fails, and says so, as for any missing file.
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
