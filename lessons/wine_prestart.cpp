#include "lessons/wine_prestart.h"

#include "lessons/case_lookup.h"
#include "lessons/launcher.h"
#include "lessons/windows_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lessons {

namespace {

// Written by Wine into a settings folder once set up for a wine.inf of that time.
constexpr char kSetUpMark[] = "/.update-timestamp";
constexpr char kUpdatesDisabled[] = "disable";
// glibc's posix_spawn sets neither a nice value nor the idle policy, and the
// launcher could not raise its own priority back after lending it: coreutils'
// nice lowers it in the child, without a shell.
constexpr char kNice[] = "/usr/bin/nice";
// Runs the server and then the holder, without a gap the launcher's end could fall into.
constexpr char kShell[] = "/bin/sh";

// Wine installs its programs in one folder and its data under ../share/wine.
QByteArray besideWine(const QByteArray &wine, const char *name)
{
    return wine.left(wine.lastIndexOf('/') + 1).append(name);
}

QByteArray wineInfOf(const QByteArray &wine)
{
    const QByteArray bin = wine.left(wine.lastIndexOf('/'));
    return bin.left(bin.lastIndexOf('/') + 1).append("share/wine/wine.inf");
}

QByteArray onDisk(const QByteArray &path, const QByteArray &caseFoldFolder)
{
    if (::access(path.constData(), F_OK) == 0 || caseFoldFolder.isEmpty() || !path.startsWith(caseFoldFolder))
        return path;
    return findIgnoringCase(caseFoldFolder, path.sliced(caseFoldFolder.size()));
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
    if (prefix.isEmpty())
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

WinePrestart::WinePrestart(QObject *parent)
    : QObject(parent)
{
}

WinePrestart::~WinePrestart()
{
    // The holder reads its end of the pipe to the end and then ends.
    if (m_holderInput >= 0)
        ::close(m_holderInput);
}

bool WinePrestart::wanted(const QByteArrayList &programs, const QByteArray &caseFoldFolder)
{
    const QByteArray wine = wineOnPath();
    if (wine.isEmpty() || !winePrefixReady(winePrefix(), wineInfOf(wine)))
        return false;
    return std::any_of(programs.cbegin(), programs.cend(), [&caseFoldFolder](const QByteArray &program) {
        const QByteArray path = onDisk(program, caseFoldFolder);
        return !path.isEmpty() && isWindowsProgram(path);
    });
}

void WinePrestart::start()
{
    if (m_started)
        return;
    m_started = true;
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
    // by then.
    const QByteArray server = besideWine(wine, "wineserver");
    const bool withServer = ::access(server.constData(), X_OK) == 0;
    const bool withNice = ::access(kNice, X_OK) == 0;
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
    m_holder = pid;
    m_holderInput = pipe[1];
    ChildReaper::instance().watch(m_holder);
    emit holderStarted(m_holder);
}

} // namespace lessons
