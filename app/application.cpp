#include "app/application.h"

#include "app/abort.h"
#include "app/after_first_paint.h"
#include "app/first_frame_exit.h"
#include "app/startup_work.h"
#include "app/termination_signals.h"
#include "app/title_and_message.h"
#include "common/error_report.h"
#include "lessons/base_folders.h"
#include "resources/resource_paths.h"
#include "ui/about_window/accessibility.h"
#include "ui/about_window/tform2.h"
#include "ui/common/fonts.h"
#include "ui/main_window/accessibility.h"
#include "ui/main_window/tform1.h"

#include <QIcon>
#include <QMessageBox>
#include <QWidget>

namespace app {

Application::Application(int &argc, char **argv, StartupWork *startupWork)
    : QApplication(catchTerminationSignals(argc), argv)
    , m_startupWork(startupWork)
{
    setApplicationName(applicationTitle(QString::fromLocal8Bit(lessons::ownExecutablePath())));
    setDesktopFileName(applicationName());
    setWindowIcon(QIcon(resources::kProgramIcon.toString()));
    // The program ends through its own exit paths, never by a window closing.
    setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();
    ui::installMainWindowAccessibility();
    ui::installAboutWindowAccessibility();
    common::setErrorReporter([this](const QString &message) { showErrorBox(message); });
    m_terminationSignals = std::make_unique<TerminationSignals>(this);
    if (m_startupWork)
        m_startupWork->applicationMade();
}

Application::~Application()
{
    // Its jobs use the toolkit (the bus connection, images), which ends with the
    // application object; main's own order would join it only after that.
    if (m_startupWork)
        m_startupWork->join();
    common::setErrorReporter({});
    m_terminationSignals.reset();
}

void Application::createWindows()
{
    if (m_startupWork)
        m_startupWork->waitForFonts();
    m_form1 = std::make_unique<ui::TForm1>();
    // Made when first asked for: hidden, it has no native window, so neither the
    // window manager nor a screen reader could see it before; made at start, it
    // cost the first frame its widgets' construction.
    connect(m_form1.get(), &ui::TForm1::aboutRequested, this, [this] {
        if (!m_form2)
            m_form2 = std::make_unique<ui::TForm2>();
        m_form2->showAbout();
    });
}

void Application::destroyWindows()
{
    // Pop-ups first, then the windows, the last created first.
    for (QWidget *w : topLevelWidgets()) {
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            w->hide();
    }
    m_form2.reset();
    m_form1.reset();
}

int Application::run()
{
    createWindows();
    FirstFrameExit::mark("windows");
    QWidget *firstFrame
        = m_form1->showAtStart(m_startupWork ? m_startupWork->handover() : ui::StartupHandover {});
    FirstFrameExit::installIfAsked(m_form1.get(), firstFrame);
    if (m_startupWork)
        new AfterFirstPaint(firstFrame, [work = m_startupWork] { work->firstFrameShown(); });
    // For a course of Windows lessons, Wine's seconds of start-up are spent
    // while the user reads the window, not after the first click.
    new AfterFirstPaint(firstFrame, [this] { m_form1->prepareLessons(); });
    exec();
    destroyWindows();
    return 0;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Application::showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationName(), errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace app
