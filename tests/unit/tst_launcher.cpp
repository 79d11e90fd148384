#include "lessons/file_run.h"
#include "lessons/launcher.h"
#include "lessons/start_tracker.h"
#include "lessons/wine_environment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/fixtures/pe_image.h"
#include "tests/support/reported_errors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace lessons;

namespace {

// While it lives, this thread meets folder permissions as any user does, root
// included: the capabilities that override them leave its effective set (they
// stay permitted, so they come back). Capabilities belong to the thread, and
// a spawned child inherits the calling thread's.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    bool dropped() const { return m_dropped; }

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

// One line of the recorder's log, split into its key=value fields.
using Record = QHash<QByteArray, QByteArray>;

QList<Record> readRecords(const QString &log)
{
    QFile file(log);
    QList<Record> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        Record r;
        for (const QByteArray &field : line.split('\t')) {
            const qsizetype eq = field.indexOf('=');
            r.insert(field.left(eq), field.mid(eq + 1));
        }
        records.append(r);
    }
    return records;
}

// Paths are bytes here, as the launcher sees them; QFile would need valid text.
bool writeFile(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && ok && ::chmod(path.constData(), mode) == 0;
}

bool copyExecutable(const QByteArray &from, const QByteArray &to)
{
    QFile source(QString::fromLocal8Bit(from));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeFile(to, source.readAll(), 0755);
}

// What the box says under the refusal's text when a Windows program meets no wine.
const QString kNoWineHint
    = QStringLiteral("Этот урок — программа Windows; чтобы его запустить, установите Wine (пакет wine).");

// What every started lesson gets, whatever started it: a session of its own,
// no blocked or ignored signals, descriptors 0-2 only, our working directory.
void verifyCleanStart(const Record &r)
{
    QCOMPARE(r.value("sid"), r.value("pid"));
    QCOMPARE(r.value("blocked"), QByteArray());
    QCOMPARE(r.value("ignored"), QByteArray());
    QCOMPARE(r.value("fds"), QByteArray("0,1,2"));
    QCOMPARE(QByteArray::fromHex(r.value("cwd")), QDir::currentPath().toLocal8Bit());
}

// A binfmt handler for "MZ" files runs them before the kernel could refuse.
bool systemRunsWindowsPrograms()
{
    const QDir handlers(QStringLiteral("/proc/sys/fs/binfmt_misc"));
    for (const QString &name : handlers.entryList(QDir::Files)) {
        QFile entry(handlers.filePath(name));
        if (entry.open(QIODevice::ReadOnly)) {
            const QByteArray text = entry.readAll();
            if (text.startsWith("enabled") && text.contains("magic 4d5a"))
                return true;
        }
    }
    return false;
}

// PATH set to one folder for as long as it lives.
class WithPath {
public:
    explicit WithPath(const QByteArray &path)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", path);
    }
    ~WithPath() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

// Runs a program of the course below root as a button would, with root's
// stand-in wine first on PATH while it starts.
bool executeInCourse(FileRun &run, const QByteArray &root, const QByteArray &program)
{
    run.setCaseFoldFolder(root + "course/");
    run.setFileName(root + "course/" + program);
    const WithPath path(root + "bin:/usr/bin:/bin");
    return run.execute();
}

// What a child must not inherit from us, for as long as it lives: a descriptor
// open without close-on-exec, a blocked signal and an ignored one.
class UntidyParent {
public:
    UntidyParent()
        : m_leaked(::open("/dev/null", O_RDONLY))
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, &m_oldMask);
        m_oldPipe = std::signal(SIGPIPE, SIG_IGN);
    }
    ~UntidyParent()
    {
        std::signal(SIGPIPE, m_oldPipe);
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
        ::close(m_leaked);
    }
    UntidyParent(const UntidyParent &) = delete;
    UntidyParent &operator=(const UntidyParent &) = delete;

    int leaked() const { return m_leaked; }

private:
    int m_leaked;
    sigset_t m_oldMask;
    void (*m_oldPipe)(int);
};

bool reapedOne(const QSignalSpy &reaped, pid_t pid)
{
    return std::any_of(reaped.begin(), reaped.end(),
        [pid](const QVariantList &args) { return args.first().value<pid_t>() == pid; });
}

bool mkdirs(const QByteArray &path)
{
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path.at(i) == '/') {
            if (::mkdir(path.left(i).constData(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace

class TestLauncher final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsTheFileAsItsOwnProcess_data();
    void startsTheFileAsItsOwnProcess();
    void failures_data();
    void failures();
    void folderWithoutSearchPermission();
    void failureIsReportedAndNextLaunchWorks();
    void pressingTwiceStartsTwoCopies();
    void childThatRunsOnIsReapedWhenItEnds_data();
    void childThatRunsOnIsReapedWhenItEnds();
    void namesInAnotherCase_data();
    void namesInAnotherCase();
    void windowsProgramStartsThroughWine_data();
    void windowsProgramStartsThroughWine();
    void windowsProgramWithoutWine_data();
    void windowsProgramWithoutWine();
    void wineStartThatFails_data();
    void wineStartThatFails();
    void wineChildEnvironment();

private:
    QByteArray recordedPath() const { return m_dir.path().toLocal8Bit() + "/log"; }
    QList<Record> waitForRecords(int count);

    QTemporaryDir m_dir;
};

void TestLauncher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("VL_RECORDER_LOG", recordedPath());
    qunsetenv("VL_RECORDER_STAY_MS");
}

QList<Record> TestLauncher::waitForRecords(int count)
{
    QList<Record> records;
    (void)QTest::qWaitFor(
        [&] {
            records = readRecords(QString::fromLocal8Bit(recordedPath()));
            return records.size() >= count;
        },
        10000);
    return records;
}

void TestLauncher::startsTheFileAsItsOwnProcess_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("plain") << QByteArray("plain");
    QTest::newRow("blanks") << QByteArray("my course/Lessons/7");
    QTest::newRow("Cyrillic") << QByteArray("Курс лекций/LesKurs");
    QTest::newRow("not UTF-8") << QByteArray("bad\xff\xfe bytes");
    QTest::newRow("shell characters") << QByteArray("a; touch pwned $(touch pwned2) 'q\" `x` |&");
}

void TestLauncher::startsTheFileAsItsOwnProcess()
{
    QFETCH(QByteArray, folder);
    QFile::remove(QString::fromLocal8Bit(recordedPath()));
    const QByteArray base = m_dir.path().toLocal8Bit() + '/' + folder;
    QVERIFY(mkdirs(base));
    const QByteArray program = base + "/radio.exe";
    QVERIFY(copyExecutable(VL_RECORDER, program));

    pid_t pid = -1;
    {
        const UntidyParent parent;
        QVERIFY(parent.leaked() > 2);
        pid = startDetached(program);
    }

    const QList<Record> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    const Record &r = records.first();
    QCOMPARE(r.value("pid").toInt(), pid);
    QCOMPARE(r.value("argc"), QByteArray("1"));
    QCOMPARE(QByteArray::fromHex(r.value("argv0")), program);
    verifyCleanStart(r);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
}

void TestLauncher::failures_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("error");

    const QByteArray root = m_dir.path().toLocal8Bit() + "/bad";
    QVERIFY(mkdirs(root + "/Lessons/7"));
    QVERIFY(mkdirs(root + "/Lessons/4/label.exe"));
    QVERIFY(writeFile(root + "/Lessons/file", "x", 0644));
    QVERIFY(writeFile(root + "/Lessons/7/noexec.exe", "#!/bin/sh\n", 0644));
    QVERIFY(writeFile(
        root + "/Lessons/7/windows.exe", QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(120, '\0'), 0755));
    QVERIFY(writeFile(root + "/Lessons/7/script.exe", "echo no interpreter line\n", 0755));
    QVERIFY(writeFile(root + "/Lessons/7/nointerp.exe", "#!/nonexistent/interpreter\n", 0755));
    QVERIFY(::symlink("loop2.exe", QByteArray(root + "/Lessons/7/loop1.exe").constData()) == 0);
    QVERIFY(::symlink("loop1.exe", QByteArray(root + "/Lessons/7/loop2.exe").constData()) == 0);

    QTest::newRow("missing program") << root + "/Lessons/7/radio.exe" << ENOENT;
    QTest::newRow("missing numbered folder") << root + "/Lessons/9/combo.exe" << ENOENT;
    QTest::newRow("missing Lessons folder") << root + "/Nothing/Lessons/1/kalk.exe" << ENOENT;
    QTest::newRow("component is a file") << root + "/Lessons/file/kalk.exe" << ENOTDIR;
    QTest::newRow("directory in its place") << root + "/Lessons/4/label.exe" << EACCES;
    QTest::newRow("no execute permission") << root + "/Lessons/7/noexec.exe" << EACCES;
    QTest::newRow("Windows program") << root + "/Lessons/7/windows.exe" << ENOEXEC;
    QTest::newRow("script without #!") << root + "/Lessons/7/script.exe" << ENOEXEC;
    QTest::newRow("missing interpreter") << root + "/Lessons/7/nointerp.exe" << ENOENT;
    QTest::newRow("symbolic link loop") << root + "/Lessons/7/loop1.exe" << ELOOP;
    QTest::newRow("name too long") << root + '/' + QByteArray(300, 'n') + "/kalk.exe" << ENAMETOOLONG;
}

void TestLauncher::failures()
{
    QFETCH(QByteArray, path);
    QFETCH(int, error);

    try {
        startDetached(path);
        QFAIL("the launch succeeded");
    } catch (const LaunchError &e) {
        QCOMPARE(e.error(), error);
        QCOMPARE(QByteArray(e.what()), QByteArray(std::strerror(error)));
    }
}

void TestLauncher::folderWithoutSearchPermission()
{
    const QByteArray folder = m_dir.path().toLocal8Bit() + "/locked";
    QVERIFY(mkdirs(folder + "/7"));
    QVERIFY(copyExecutable(VL_RECORDER, folder + "/7/radio.exe"));
    QVERIFY(::chmod(folder.constData(), 0600) == 0);
    const WithoutPermissionOverride asAnyUser;
    QVERIFY(asAnyUser.dropped());
    try {
        startDetached(folder + "/7/radio.exe");
        ::chmod(folder.constData(), 0755);
        QFAIL("the launch succeeded");
    } catch (const LaunchError &e) {
        ::chmod(folder.constData(), 0755);
        QCOMPARE(e.error(), EACCES);
    }
}

void TestLauncher::failureIsReportedAndNextLaunchWorks()
{
    const support::ReportedErrors reported;
    QFile::remove(QString::fromLocal8Bit(recordedPath()));

    const QByteArray folder = m_dir.path().toLocal8Bit() + "/busy";
    QVERIFY(mkdirs(folder));
    const QByteArray program = folder + "/kalk.exe";
    QVERIFY(copyExecutable(VL_RECORDER, program));

    FileRun run;
    run.setFileName(folder + "/missing.exe");
    QVERIFY(!run.execute());
    QCOMPARE(reported.messages(), QStringList {QString::fromLocal8Bit(std::strerror(ENOENT))});
    // No name at all is a disabled action: nothing runs, nothing is reported.
    run.setFileName(QByteArray());
    QVERIFY(!run.execute());
    QCOMPARE(reported.messages().size(), 1);

    {
        // A program still open for writing cannot be started.
        const int writer = ::open(program.constData(), O_WRONLY);
        QVERIFY(writer >= 0);
        run.setFileName(program);
        QVERIFY(!run.execute());
        ::close(writer);
        QCOMPARE(reported.messages().size(), 2);
        QCOMPARE(reported.messages().last(), QString::fromLocal8Bit(std::strerror(ETXTBSY)));
    }

    QVERIFY(run.execute());
    QCOMPARE(run.fileName(), program);
    QCOMPARE(waitForRecords(1).size(), 1);
    QCOMPARE(reported.messages().size(), 2);
}

void TestLauncher::pressingTwiceStartsTwoCopies()
{
    QFile::remove(QString::fromLocal8Bit(recordedPath()));
    const QByteArray program = m_dir.path().toLocal8Bit() + "/twice.exe";
    QVERIFY(copyExecutable(VL_RECORDER, program));
    FileRun run;
    run.setFileName(program);
    QVERIFY(run.execute());
    const pid_t first = run.lastResult();
    QVERIFY(run.execute());
    QVERIFY(run.lastResult() != first);
    const QList<Record> records = waitForRecords(2);
    QCOMPARE(records.size(), 2);
}

void TestLauncher::childThatRunsOnIsReapedWhenItEnds_data()
{
    QTest::addColumn<bool>("withPidfd");
    QTest::newRow("pidfd") << true;
    QTest::newRow("polling, without pidfd") << false;
}

void TestLauncher::childThatRunsOnIsReapedWhenItEnds()
{
    QFETCH(bool, withPidfd);
    // Outlives the first polls.
    constexpr int kStayMs = 1500;
    const QByteArray program = m_dir.path().toLocal8Bit() + "/stay.exe";
    QVERIFY(copyExecutable(VL_RECORDER, program));
    ChildReaper &reaper = ChildReaper::instance();
    int refused = 0;
    if (!withPidfd) {
        reaper.setPidfdOpener([&refused](pid_t) {
            ++refused;
            errno = ENOSYS;
            return -1;
        });
    }
    const auto restore = qScopeGuard([&reaper] { reaper.setPidfdOpener({}); });
    qputenv("VL_RECORDER_STAY_MS", QByteArray::number(kStayMs));
    QSignalSpy reaped(&reaper, &ChildReaper::reaped);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = startDetached(program);
    qunsetenv("VL_RECORDER_STAY_MS");
    QCOMPARE(refused, withPidfd ? 0 : 1);
    // The launch does not wait for the program.
    QVERIFY(::kill(pid, 0) == 0);
    QVERIFY(reaped.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(reapedOne(reaped, pid), 10000);
    QVERIFY2(
        timer.elapsed() >= kStayMs, qPrintable(QStringLiteral("reaped after %1 ms").arg(timer.elapsed())));
    // Collected: neither running nor a zombie.
    QVERIFY(::kill(pid, 0) != 0);
    QCOMPARE(errno, ESRCH);
    QCOMPARE(reaper.watchedCount(), 0);
}

void TestLauncher::namesInAnotherCase_data()
{
    QTest::addColumn<QByteArrayList>("onDisk");
    QTest::addColumn<QByteArray>("started"); // empty: nothing starts, ENOENT

    QTest::newRow("upper case") << QByteArrayList {"COURSE/LESSONS/4/LABEL.EXE"}
                                << QByteArray("COURSE/LESSONS/4/LABEL.EXE");
    QTest::newRow("exact beside a variant") << QByteArrayList {"COURSE/Lessons/4/label.exe",
        "COURSE/Lessons/4/LABEL.EXE"} << QByteArray("COURSE/Lessons/4/label.exe");
    QTest::newRow("two variants") << QByteArrayList {"COURSE/Lessons/4/Label.exe",
        "COURSE/Lessons/4/LABEL.EXE"}
                                  << QByteArray();
    QTest::newRow("launcher's folder in another case")
        << QByteArrayList {"course/Lessons/4/label.exe"} << QByteArray();
}

void TestLauncher::namesInAnotherCase()
{
    QFETCH(QByteArrayList, onDisk);
    QFETCH(QByteArray, started);
    QFile::remove(QString::fromLocal8Bit(recordedPath()));
    const QByteArray root = m_dir.path().toLocal8Bit() + "/case-" + QTest::currentDataTag() + '/';
    for (const QByteArray &file : onDisk) {
        QVERIFY(mkdirs(root + file.left(file.lastIndexOf('/'))));
        QVERIFY(copyExecutable(VL_RECORDER, root + file));
    }
    // The launcher lies in COURSE; the table's names are Lessons/4/label.exe.
    const QByteArray launcherFolder = root + "COURSE/";
    try {
        const pid_t pid = startDetached(launcherFolder + "Lessons/4/label.exe", launcherFolder);
        QVERIFY2(!started.isEmpty(), "the launch succeeded");
        const QList<Record> records = waitForRecords(1);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value("pid").toInt(), pid);
        QCOMPARE(QByteArray::fromHex(records.first().value("argv0")), root + started);
    } catch (const LaunchError &e) {
        QVERIFY2(started.isEmpty(), e.what());
        QCOMPARE(e.error(), ENOENT);
        QCOMPARE(QByteArray(e.what()), QByteArray(std::strerror(ENOENT)));
    }
}

void TestLauncher::windowsProgramStartsThroughWine_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<int>("mode");

    QTest::newRow("execute bit") << QByteArray("Lessons/7/radio.exe") << 0755;
    QTest::newRow("no execute bit") << QByteArray("Lessons/7/radio.exe") << 0644;
    QTest::newRow("as from a Windows disc") << QByteArray("LESSONS/7/RADIO.EXE") << 0444;
}

void TestLauncher::windowsProgramStartsThroughWine()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(int, mode);
    if (mode & 0111 && systemRunsWindowsPrograms())
        QSKIP("a binfmt handler runs Windows programs here before the kernel refuses them");
    QFile::remove(QString::fromLocal8Bit(recordedPath()));
    const QByteArray root = m_dir.path().toLocal8Bit() + "/wine-" + QTest::currentDataTag() + '/';
    QVERIFY(mkdirs(root + "bin"));
    QVERIFY(copyExecutable(VL_RECORDER, root + "bin/wine"));
    QVERIFY(mkdirs(root + "course/" + onDisk.left(onDisk.lastIndexOf('/'))));
    QVERIFY(writeFile(root + "course/" + onDisk, fixtures::peImage(), mode_t(mode)));

    QSignalSpy reaped(&ChildReaper::instance(), &ChildReaper::reaped);
    pid_t pid = -1;
    try {
        const UntidyParent parent;
        QVERIFY(parent.leaked() > 2);
        const WithPath path("/nonexistent:" + root + "bin:/usr/bin");
        pid = startDetached(root + "course/Lessons/7/radio.exe", root + "course/");
    } catch (const LaunchError &e) {
        QFAIL(e.what());
    }

    const QList<Record> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    const Record &r = records.first();
    QCOMPARE(r.value("pid").toInt(), pid);
    QCOMPARE(r.value("argc"), QByteArray("2"));
    QCOMPARE(QByteArray::fromHex(r.value("argv0")), QByteArray("wine"));
    QCOMPARE(QByteArray::fromHex(r.value("argv1")), root + "course/" + onDisk);
    verifyCleanStart(r);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(reapedOne(reaped, pid), 10000);
}

void TestLauncher::windowsProgramWithoutWine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error");

    QTest::newRow("execute bit") << 0755 << ENOEXEC;
    QTest::newRow("no execute bit") << 0644 << EACCES;
}

void TestLauncher::windowsProgramWithoutWine()
{
    QFETCH(int, mode);
    QFETCH(int, error);
    if (mode & 0111 && systemRunsWindowsPrograms())
        QSKIP("a binfmt handler runs Windows programs here before the kernel refuses them");
    const QByteArray folder = m_dir.path().toLocal8Bit() + "/nowine-" + QTest::currentDataTag();
    QVERIFY(mkdirs(folder + "/bin"));
    QVERIFY(writeFile(folder + "/kalk.exe", fixtures::peImage(0x80, 0x8664), mode_t(mode)));
    // Not a wine: a folder, and a file without the execute bit.
    QVERIFY(mkdirs(folder + "/bin/wine"));
    QVERIFY(writeFile(folder + "/wine", "#!/bin/sh\n", 0644));

    const support::ReportedErrors reported;
    FileRun run;
    run.setFileName(folder + "/kalk.exe");
    bool ran = false;
    {
        const WithPath path(folder + "/bin:" + folder + ":" + "relative/bin");
        ran = run.execute();
    }
    QVERIFY(!ran);
    QCOMPARE(run.lastResult(), -error);
    QCOMPARE(reported.messages().size(), 1);
    QCOMPARE(reported.messages().first(), QString::fromLocal8Bit(std::strerror(error)) + u'\n' + kNoWineHint);
}

namespace {

// How the launcher learns that a lesson's first window appeared, in the test.
enum class Window { None, OfProcess, StartupRemove, AfterTimeBound };

// A stand-in wine in root/bin that writes its environment to root/env, waits
// for root/go and then ends with status; with a Debian layout beside it when
// asked, with or without the 32-bit loader.
bool writeStandInWine(const QByteArray &root, int status, const QByteArray &layout)
{
    if (!mkdirs(root + "bin") || !mkdirs(root + "lib/wine"))
        return false;
    const QByteArray script = "#!/bin/sh\nenv > '" + root + "env'\nwhile [ ! -e '" + root
        + "go' ]; do sleep 0.02; done\nexit " + QByteArray::number(status) + '\n';
    bool ok = writeFile(root + "bin/wine", script, 0755);
    for (const QByteArray &loader : layout.split(' ')) {
        if (!loader.isEmpty())
            ok = ok && writeFile(root + "lib/wine/" + loader, "#!/bin/sh\n", 0755);
    }
    return ok;
}

} // namespace

void TestLauncher::wineStartThatFails_data()
{
    QTest::addColumn<int>("machine");
    QTest::addColumn<QByteArray>("layout"); // Debian's loaders beside the stand-in
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("windowSeen");
    QTest::addColumn<QString>("reported"); // empty: no box

    const QString exited1 = QStringLiteral("Wine не смог запустить этот урок (код завершения 1)");
    const QString no32 = QString::fromLocal8Bit(std::strerror(EACCES))
        + QStringLiteral("\nЭтот урок — 32-разрядная программа Windows; чтобы его запустить, установите "
                         "32-разрядную часть Wine: пакет wine32 после sudo dpkg --add-architecture i386 "
                         "и sudo apt update.");

    QTest::newRow("exits 1 at once") << 0x8664 << QByteArray("wine64") << 1 << int(Window::None) << exited1;
    QTest::newRow("exits 1 at once, other layout")
        << 0x14C << QByteArray() << 1 << int(Window::None) << exited1;
    QTest::newRow("32-bit, Wine has its 32-bit part")
        << 0x14C << QByteArray("wine64 wine") << 1 << int(Window::None) << exited1;
    QTest::newRow("32-bit, no 32-bit part")
        << 0x14C << QByteArray("wine64") << 1 << int(Window::None) << no32;
    QTest::newRow("killed") << 0x8664 << QByteArray() << 128 + SIGKILL << int(Window::None)
                            << QStringLiteral("Wine не смог запустить этот урок (код завершения 137)");
    QTest::newRow("exits 0 at once") << 0x8664 << QByteArray() << 0 << int(Window::None) << QString();
    QTest::newRow("window of its process, then 1")
        << 0x8664 << QByteArray() << 1 << int(Window::OfProcess) << QString();
    QTest::newRow("startup notification removed, then 1")
        << 0x8664 << QByteArray() << 1 << int(Window::StartupRemove) << QString();
    QTest::newRow("no window list, time bound passed, then 1")
        << 0x8664 << QByteArray() << 1 << int(Window::AfterTimeBound) << QString();
}

void TestLauncher::wineStartThatFails()
{
    QFETCH(int, machine);
    QFETCH(QByteArray, layout);
    QFETCH(int, status);
    QFETCH(int, windowSeen);
    const auto window = Window(windowSeen);
    QFETCH(QString, reported);
    const QByteArray root = m_dir.path().toLocal8Bit() + "/fails-" + QTest::currentDataTag() + '/';
    QVERIFY(writeStandInWine(root, status, layout));
    QVERIFY(mkdirs(root + "course/Lessons/7"));
    QVERIFY(writeFile(root + "course/Lessons/7/radio.exe", fixtures::peImage(0x80, quint16(machine)), 0644));
    if (window == Window::None)
        QVERIFY(writeFile(root + "go", "", 0644));

    StartTracker &tracker = StartTracker::instance();
    tracker.setAnnounced(window != Window::AfterTimeBound);
    if (window == Window::AfterTimeBound)
        tracker.setTimeBound(std::chrono::milliseconds(50));
    QByteArrayList ids;
    const QMetaObject::Connection announced
        = connect(&tracker, &StartTracker::announce, this, [&](const QByteArray &id) { ids.append(id); });
    const auto restore = qScopeGuard([&] {
        disconnect(announced);
        tracker.setAnnounced(false);
        tracker.setTimeBound(StartTracker::kTimeBound);
    });
    const support::ReportedErrors reports;
    QSignalSpy reaped(&ChildReaper::instance(), &ChildReaper::reaped);

    FileRun run;
    const bool ran = executeInCourse(run, root, "Lessons/7/radio.exe");
    if (!ran) {
        // Told before starting: Wine never ran.
        QCOMPARE(reports.messages(), QStringList {reported});
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(root + "env")));
        QVERIFY(!tracker.isPending());
        return;
    }
    const pid_t pid = run.lastResult();
    QCOMPARE(ids.size(), 1);
    switch (window) {
    case Window::None:
        break;
    case Window::OfProcess:
        tracker.processShowedWindow(pid);
        break;
    case Window::StartupRemove:
        tracker.windowShown(ids.first());
        break;
    case Window::AfterTimeBound:
        QTRY_VERIFY_WITH_TIMEOUT(!tracker.isPending(), 10000);
        break;
    }
    QVERIFY(writeFile(root + "go", "", 0644));
    QTRY_VERIFY_WITH_TIMEOUT(reapedOne(reaped, pid), 10000);
    QCOMPARE(reports.messages(), reported.isEmpty() ? QStringList() : QStringList {reported});
    QVERIFY(!tracker.isPending());
}

void TestLauncher::wineChildEnvironment()
{
    const QByteArray root = m_dir.path().toLocal8Bit() + "/wine-environment/";
    QVERIFY(writeStandInWine(root, 0, {}));
    QVERIFY(writeFile(root + "go", "", 0644));
    QVERIFY(mkdirs(root + "course/.videolectures/locale/ru_RU.UTF-8"));
    QVERIFY(writeFile(root + "course/.videolectures/locale/ru_RU.UTF-8/LC_CTYPE", "", 0644));
    QVERIFY(writeFile(root + "course/lesson.exe", fixtures::peImage(0x80, 0x8664), 0644));
    StartTracker &tracker = StartTracker::instance();
    tracker.setAnnounced(true);
    const auto restore = qScopeGuard([&] { tracker.setAnnounced(false); });
    QByteArray id;
    const QMetaObject::Connection announced
        = connect(&tracker, &StartTracker::announce, this, [&](const QByteArray &started) { id = started; });
    QSignalSpy reaped(&ChildReaper::instance(), &ChildReaper::reaped);

    const QByteArray savedAll = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C.UTF-8");
    FileRun run;
    const bool ran = executeInCourse(run, root, "lesson.exe");
    qputenv("LC_ALL", savedAll);
    disconnect(announced);
    QVERIFY(ran);
    QTRY_VERIFY_WITH_TIMEOUT(reapedOne(reaped, run.lastResult()), 10000);

    QFile file(QString::fromLocal8Bit(root + "env"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArrayList child = file.readAll().split('\n');
    child.removeAll(QByteArray());
    auto value = [&](const QByteArray &name) {
        for (const QByteArray &entry : child) {
            if (entry.startsWith(QByteArray(name + '=')))
                return entry.sliced(name.size() + 1);
        }
        return QByteArray();
    };
    QCOMPARE(value("LC_CTYPE"), QByteArray("ru_RU.UTF-8"));
    QCOMPARE(value("LC_ALL"), QByteArray());
    QCOMPARE(value("LC_MESSAGES"), QByteArray("C.UTF-8"));
    QCOMPARE(value("LOCPATH"),
        localeInstalled("ru_RU.UTF-8") ? QByteArray()
                                       : root + "course/.videolectures/locale:/usr/lib/locale");
    QVERIFY(!id.isEmpty());
    QCOMPARE(value("DESKTOP_STARTUP_ID"), id);
    QCOMPARE(value("HOME"), qgetenv("HOME"));
    QCOMPARE(value("VL_RECORDER_LOG"), recordedPath());
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
