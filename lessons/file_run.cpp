#include "lessons/file_run.h"

#include "common/error_report.h"
#include "lessons/launcher.h"
#include "lessons/windows_program.h"
#include "lessons/wine_prestart.h"

namespace lessons {

FileRun::FileRun(QObject *parent)
    : FileRun(LessonStart::Setup::ofThisProcess(), parent)
{
}

FileRun::FileRun(const LessonStart::Setup &setup, QObject *parent)
    : QObject(parent)
    , m_setup(setup)
    , m_wine(new WinePrestart(setup.launcherFolder, this))
{
}

FileRun::~FileRun()
{
    // The starts use the desktop and Wine's background start, which are older children.
    qDeleteAll(findChildren<LessonStart *>(Qt::FindDirectChildrenOnly));
}

bool FileRun::execute()
{
    // Without a name the action is disabled rather than failing: nothing runs and
    // nothing is reported, as a disabled action does. No lesson button gets here.
    if (m_fileName.isEmpty())
        return false;
    if (!m_displayOpened && m_setup.openDisplay)
        m_display = m_setup.openDisplay(this);
    m_displayOpened = true;
    auto *start = new LessonStart(m_fileName, m_setup, m_display, m_wine, this);
    try {
        start->begin();
    } catch (const LaunchError &e) {
        delete start;
        m_lastResult = -e.error();
        common::reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    m_lastResult = start->pid() > 0 ? start->pid() : 0;
    if (++m_showing == 1)
        emit busyChanged(true);
    connect(start, &LessonStart::shown, this, [this] {
        if (--m_showing == 0)
            emit busyChanged(false);
    });
    return true;
}

void FileRun::prepare(const QByteArrayList &programs)
{
    const QByteArray wine = wineOnPath();
    if (!wine.isEmpty() && courseNeedsWine(programs, m_setup.launcherFolder, wine))
        m_wine->start();
}

} // namespace lessons
