#include "app/application.h"

#include "app/abort.h"
#include "app/first_frame_exit.h"
#include "app/startup_work.h"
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
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the signal handler, read by the GUI thread: the only safe way to
// get from a signal to the event loop.
int g_signalPipe[2] = {-1, -1};
// Why the socket could not be made, for the error box once the loop runs.
int g_signalPipeError = 0;

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Catches the ending signals before the toolkit starts, so that one arriving at
// any moment of start-up still ends the program through its exit sequence: the
// byte waits in the socket until the loop runs. Returns its argument.
int &catchTerminationSignals(int &argc)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        g_signalPipeError = errno;
        return argc;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kTerminationSignals)
        ::sigaction(sig, &action, nullptr);
    return argc;
}

// Calls a function once, after the first paint of a widget has been flushed.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> then)
        : QObject(widget)
        , m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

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
    installTerminationSignals();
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
    for (const int sig : kTerminationSignals)
        std::signal(sig, SIG_DFL);
    // The notifier must not watch a closed descriptor, which the next open may reuse.
    delete m_signalNotifier;
    m_signalNotifier = nullptr;
    for (int &fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void Application::installTerminationSignals()
{
    if (g_signalPipe[0] < 0) {
        // The program runs on, but a log-off would kill it without its exit sequence.
        const QString message = QString::fromLocal8Bit(std::strerror(g_signalPipeError));
        common::reportErrorLater(this, message);
        return;
    }
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) { }
        ui::terminateApplication();
    });
}

void Application::createWindows()
{
    if (m_startupWork)
        m_startupWork->waitForFonts();
    m_form1 = std::make_unique<ui::TForm1>();
    m_form2 = std::make_unique<ui::TForm2>();
    connect(m_form1.get(), &ui::TForm1::aboutRequested, m_form2.get(), &ui::TForm2::showAbout);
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
