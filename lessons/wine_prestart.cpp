#include "lessons/wine_prestart.h"

#include "lessons/launcher.h"
#include "lessons/process_watch.h"
#include "lessons/windows_program.h"
#include "lessons/wine_environment.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lessons {

namespace {

// Written by Wine into a settings folder once set up for a wine.inf of that
// time, before it sets the folder up.
constexpr char kSetUpMark[] = "/.update-timestamp";
constexpr char kUpdatesDisabled[] = "disable";
// Ours, while we make the folder: Wine's mark comes first, so that a folder
// whose making was cut short would look ready without it.
constexpr char kMakingMark[] = "/.videolectures-making";
// glibc's posix_spawn sets neither a nice value nor an I/O class, and the
// launcher could not raise its own priority back after lending it: coreutils'
// nice and util-linux's ionice lower them in the child, without a shell.
constexpr char kNice[] = "/usr/bin/nice";
constexpr char kIonice[] = "/usr/bin/ionice";
// Runs the server and then the holder, without a gap the launcher's end could fall into.
constexpr char kShell[] = "/bin/sh";
constexpr char kDevNull[] = "/dev/null";
// As a shell reports a program it could not run.
constexpr int kNotRun = 127 << 8;

// Wine installs its programs in one folder and its data under ../share/wine.
QByteArray besideWine(const QByteArray &wine, const char *name)
{
    return wine.left(wine.lastIndexOf('/') + 1).append(name);
}

QByteArray wineInfOf(const QByteArray &wine)
{
    if (wine.isEmpty())
        return {};
    const QByteArray bin = wine.left(wine.lastIndexOf('/'));
    return bin.left(bin.lastIndexOf('/') + 1).append("share/wine/wine.inf");
}

QByteArray readSmallFile(const QByteArray &path, bool *ok)
{
    char buffer[64];
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    *ok = fd >= 0;
    if (fd < 0)
        return {};
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return QByteArray(buffer, std::max<ssize_t>(n, 0));
}

bool exists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

bool executable(const char *path)
{
    return ::access(path, X_OK) == 0;
}

// Wine's environment for the lessons, without a display: with none, Wine
// shows nothing of its own while it sets the folder up.
QByteArrayList unseenEnvironment(const QByteArray &launcherFolder)
{
    QByteArrayList environment;
    for (char **entry = environ; *entry; ++entry)
        environment.append(QByteArray(*entry));
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DESKTOP_STARTUP_ID"})
        putVariable(environment, name, QByteArray());
    return wineEnvironment(
        environment, {localeInstalled, carriedRussianLocale(launcherFolder), kSystemLocaleFolder});
}

// Starts a background job with nothing to say: its input from nothing, its
// output to nothing. Returns its pid, or -1.
pid_t spawnQuiet(const QByteArrayList &command, const QByteArrayList &environment)
{
    const int input = ::open(kDevNull, O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return -1;
    const QuietStreams quiet {input};
    pid_t pid = -1;
    const int error = spawnDetached(&pid, command.first(), command, &environment, &quiet);
    ::close(input);
    return error == 0 ? pid : -1;
}

} // namespace

QByteArray winePrefix()
{
    const QByteArray prefix = qgetenv("WINEPREFIX");
    if (!prefix.isEmpty())
        return prefix;
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QByteArray() : home + "/.wine";
}

bool winePrefixReady(const QByteArray &prefix, const QByteArray &wineInf)
{
    if (prefix.isEmpty() || exists(prefix + kMakingMark))
        return false;
    bool ok = false;
    const QByteArray mark = readSmallFile(prefix + kSetUpMark, &ok);
    if (!ok)
        return false;
    if (mark.startsWith(kUpdatesDisabled))
        return true;
    struct stat st {};
    if (wineInf.isEmpty() || ::stat(wineInf.constData(), &st) != 0)
        return true;
    return std::strtoull(mark.constData(), nullptr, 10) == static_cast<unsigned long long>(st.st_mtime);
}

WinePrestart::WinePrestart(const QByteArray &launcherFolder, QObject *parent)
    : QObject(parent)
    , m_launcherFolder(launcherFolder)
{
}

WinePrestart::~WinePrestart()
{
    // The holder reads its end of the pipe to the end and then ends.
    if (m_holderInput >= 0)
        ::close(m_holderInput);
}

bool WinePrestart::folderReady() const
{
    return !m_making && winePrefixReady(winePrefix(), wineInfOf(wineOnPath()));
}

void WinePrestart::makeFolder()
{
    if (m_making)
        return;
    m_making = true;
    m_prefix = winePrefix();
    const QByteArray wine = wineOnPath();
    if (wine.isEmpty() || m_prefix.isEmpty()) {
        // Told once the caller listens, as a later end would be.
        QTimer::singleShot(0, this, [this] { settle(kNotRun); });
        return;
    }
    // A new folder is made from the start; one of ours cut short, or one set
    // up for another Wine, is updated: Wine's mark alone would let it be.
    const bool fresh = !exists(m_prefix);
    if (fresh && ::mkdir(m_prefix.constData(), 0777) != 0 && errno != EEXIST) {
        QTimer::singleShot(0, this, [this] { settle(kNotRun); });
        return;
    }
    const int mark
        = ::open(QByteArray(m_prefix + kMakingMark).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0)
        ::close(mark);

    QByteArrayList command;
    if (executable(kNice))
        command << kNice << "-n" << "19";
    if (executable(kIonice))
        command << kIonice << "-c" << "3";
    command << wine << "wineboot" << (fresh ? "--init" : "--update");
    const pid_t pid = spawnQuiet(command, unseenEnvironment(m_launcherFolder));
    if (pid < 0) {
        QTimer::singleShot(0, this, [this] { settle(kNotRun); });
        return;
    }
    auto *watch = new ProcessWatch(pid, this);
    connect(watch, &ProcessWatch::ended, this, [this, watch](int status) {
        watch->deleteLater();
        folderMade(status);
    });
}

void WinePrestart::folderMade(int status)
{
    // The server that the display-less step started would take the next
    // Wine's clients too, which then could open no window: it goes first,
    // whatever the step's outcome.
    const QByteArray server = besideWine(wineOnPath(), "wineserver");
    const pid_t pid = executable(server.constData())
        ? spawnQuiet({server, QByteArrayLiteral("-w")}, unseenEnvironment(m_launcherFolder))
        : -1;
    if (pid < 0) {
        settle(status);
        return;
    }
    auto *watch = new ProcessWatch(pid, this);
    connect(watch, &ProcessWatch::ended, this, [this, watch, status] {
        watch->deleteLater();
        settle(status);
    });
}

void WinePrestart::settle(int status)
{
    m_making = false;
    if (status == 0)
        ::unlink(QByteArray(m_prefix + kMakingMark).constData());
    emit folderSettled(status);
    if (status == 0)
        startHolder();
}

void WinePrestart::start()
{
    if (folderReady())
        startHolder();
    else
        makeFolder();
}

void WinePrestart::startHolder()
{
    if (m_holderTried)
        return;
    m_holderTried = true;
    const QByteArray wine = wineOnPath();
    int pipe[2];
    if (wine.isEmpty() || ::pipe2(pipe, O_CLOEXEC) != 0) {
        emit holderStarted(-1);
        return;
    }
    // The server at the usual priority, since the lessons will use it; the
    // holder once it is up, or its Wine would start one at the holder's
    // priority. One child does both: a server that no client ever reaches
    // never ends, so the holder must follow it even when the launcher is gone
    // by then. A holder rather than a server kept up alone (wineserver -p):
    // the services end with the last client all the same, and a server kept
    // for a time would outlive the launcher or end before the first lesson.
    const QByteArray server = besideWine(wine, "wineserver");
    const bool withServer = executable(server.constData());
    const bool withNice = executable(kNice);
    const QByteArray script = QByteArray(withServer ? "\"$1\" </dev/null; " : "")
        + (withNice ? "exec \"$2\" -n 19 \"$3\" cmd" : "exec \"$3\" cmd");
    // Started as a lesson is, but reading from the pipe and writing to nothing:
    // a background job has nothing to say on the launcher's terminal.
    pid_t pid = -1;
    const QuietStreams quiet {pipe[0]};
    const int error = spawnDetached(&pid, kShell,
        {QByteArrayLiteral("sh"), QByteArrayLiteral("-c"), script, QByteArrayLiteral("wine-prestart"), server,
            kNice, wine},
        nullptr, &quiet);
    ::close(pipe[0]);
    if (error != 0) {
        ::close(pipe[1]);
        emit holderStarted(-1);
        return;
    }
    m_holderInput = pipe[1];
    new ProcessWatch(pid, this);
    emit holderStarted(pid);
}

} // namespace lessons
