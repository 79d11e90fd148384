#include "lessons/lesson_start.h"

#include "common/error_report.h"
#include "lessons/base_folders.h"
#include "lessons/case_lookup.h"
#include "lessons/launcher.h"
#include "lessons/process_watch.h"
#include "lessons/start_display.h"
#include "lessons/windows_program.h"
#include "lessons/wine_environment.h"
#include "lessons/wine_prestart.h"
#include "lessons/x11_start_display.h"

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace lessons {

namespace {

constexpr char kIdPrefix[] = "videolectures-";
constexpr char kNoWineHint[]
    = "Этот урок — программа Windows; чтобы его запустить, установите Wine (пакет wine).";
constexpr char kNoWine32Hint[]
    = "Этот урок — 32-разрядная программа Windows; чтобы его запустить, установите "
      "32-разрядную часть Wine: пакет wine32 после sudo dpkg --add-architecture i386 "
      "и sudo apt update.";

// Unique among launchers too: our pid, a serial, and the moment.
QByteArray newStartupId()
{
    static quint64 serial = 0;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return kIdPrefix + QByteArray::number(::getpid()) + '-' + QByteArray::number(++serial) + '-'
        + QByteArray::number(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

QByteArrayList ownEnvironment()
{
    QByteArrayList result;
    for (char **entry = environ; *entry; ++entry)
        result.append(QByteArray(*entry));
    return result;
}

LaunchError refused(int error, const char *hint = nullptr)
{
    return LaunchError(error, hint ? std::string(std::strerror(error)) + '\n' + hint : std::strerror(error));
}

QString wineFailure(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("Wine не смог запустить этот урок: процесс прерван сигналом %1")
            .arg(WTERMSIG(status));
    return QStringLiteral("Wine не смог запустить этот урок (код завершения %1)").arg(WEXITSTATUS(status));
}

} // namespace

LessonStart::Setup LessonStart::Setup::ofThisProcess()
{
    return {executableFolder(ownExecutablePath()), kTimeBound,
        [](QObject *parent) -> StartDisplay * { return X11StartDisplay::open(parent); }};
}

LessonStart::LessonStart(
    const QByteArray &program, const Setup &setup, StartDisplay *display, WinePrestart *wine, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_setup(setup)
    , m_prestart(wine)
    , m_display(display)
    , m_id(newStartupId())
{
    m_bound.setSingleShot(true);
    // A coarse timer may fire 5% early, which a test could not tell from a window.
    m_bound.setTimerType(Qt::PreciseTimer);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        // Without a desktop to tell, a program still running after the bound counts as shown.
        if (!m_display)
            m_windowSeen = true;
        endShowing(false);
    });
}

LessonStart::~LessonStart()
{
    // A start that could not begin ends its notification here.
    if (m_showing && m_display)
        m_display->remove(m_id);
}

void LessonStart::begin()
{
    if (m_display) {
        connect(m_display, &StartDisplay::windowMapped, this, &LessonStart::windowMapped);
        connect(m_display, &StartDisplay::removed, this, &LessonStart::removed);
        m_display->announce(m_id, m_program);
    }
    m_path = onDisk(m_program, m_setup.launcherFolder);
    // Native programs get the launcher's environment as it is, and no copy of
    // it is made for them unless a startup ID goes in.
    const QByteArrayList withId = m_display ? environment() : QByteArrayList();
    pid_t pid = -1;
    const int error = spawnDetached(&pid, m_path, {m_path}, m_display ? &withId : nullptr);
    // Only on the kernel's refusal: a binfmt handler for such files goes first.
    const int machine = error == ENOEXEC || error == EACCES ? windowsMachine(m_path) : -1;
    if (machine < 0) {
        if (error != 0)
            throw refused(error);
        spawned(pid);
        return;
    }
    m_wine = wineOnPath();
    if (m_wine.isEmpty())
        throw refused(error, kNoWineHint);
    // Wine would first spend seconds on its settings folder, then end without a word.
    if (machine == kMachineI386 && wine32Part(m_wine) == Wine32::Missing)
        throw refused(error, kNoWine32Hint);
    if (m_prestart->folderReady()) {
        startWine();
        return;
    }
    // Made unseen first: Wine would make it in a window of its own, and hand
    // that window the startup ID.
    connect(m_prestart, &WinePrestart::folderSettled, this, &LessonStart::folderSettled);
    m_prestart->makeFolder();
}

QByteArrayList LessonStart::environment() const
{
    QByteArrayList result = ownEnvironment();
    putVariable(result, "DESKTOP_STARTUP_ID", m_id);
    return result;
}

void LessonStart::startWine()
{
    const QByteArrayList env = wineEnvironment(m_display ? environment() : ownEnvironment(),
        {localeInstalled, carriedRussianLocale(m_setup.launcherFolder), kSystemLocaleFolder});
    pid_t pid = -1;
    const int error = spawnDetached(&pid, m_wine, {QByteArrayLiteral("wine"), m_path}, &env);
    if (error != 0)
        throw refused(error);
    spawned(pid);
}

void LessonStart::spawned(pid_t pid)
{
    m_pid = pid;
    m_process = new ProcessWatch(pid, this);
    connect(m_process, &ProcessWatch::ended, this, &LessonStart::processEnded);
    m_bound.start(m_setup.timeBound);
}

void LessonStart::folderSettled(int status)
{
    disconnect(m_prestart, &WinePrestart::folderSettled, this, &LessonStart::folderSettled);
    if (status != 0) {
        fail(wineFailure(status));
        return;
    }
    try {
        startWine();
    } catch (const LaunchError &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
}

void LessonStart::windowMapped(pid_t pid)
{
    if (pid != m_pid || m_pid <= 0)
        return;
    m_windowSeen = true;
    endShowing(false);
}

void LessonStart::removed(const QByteArray &id, pid_t sender)
{
    // Wine's helpers (the box that tells of a settings update, its services)
    // inherit the startup ID from the lesson's Wine; only a window of the
    // lesson's own process ends its start.
    if (id != m_id || (!m_wine.isEmpty() && (sender != m_pid || m_pid <= 0)))
        return;
    m_windowSeen = true;
    endShowing(true);
}

void LessonStart::endShowing(bool byProgram)
{
    if (!m_showing)
        return;
    m_showing = false;
    m_bound.stop();
    if (m_display && !byProgram)
        m_display->remove(m_id);
    // Only a Wine start without a window yet still looks for one: a window
    // after the time bound still makes its failure the lesson's own business.
    if (m_display && (m_wine.isEmpty() || m_windowSeen))
        m_display->disconnect(this);
    emit shown();
}

void LessonStart::processEnded(int status)
{
    // After a window the ending is the lesson's own business, whatever its status.
    const bool told = !m_wine.isEmpty() && !m_windowSeen && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    endShowing(false);
    deleteLater();
    if (told)
        common::reportError(wineFailure(status));
}

void LessonStart::fail(const QString &message)
{
    endShowing(false);
    deleteLater();
    common::reportError(message);
}

} // namespace lessons
