#include "lessons/file_run.h"
#include "lessons/launcher.h"
#include "lessons/process_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/lesson_files.h"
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
using namespace support;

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

private:
    QByteArray recordedPath() const { return m_dir.path().toLocal8Bit() + "/log"; }
    QList<Record> waitForRecords(int count);
    // Runs a program as a lesson button does, with names below launcherFolder
    // found whatever their case: the child's pid, or -errno, and what the error
    // box would say. The run's object stays until the test's end.
    std::pair<pid_t, QStringList> run(const QByteArray &path, const QByteArray &launcherFolder = {});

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

std::pair<pid_t, QStringList> TestLauncher::run(const QByteArray &path, const QByteArray &launcherFolder)
{
    const support::ReportedErrors reported;
    auto *fileRun = new FileRun({launcherFolder, LessonStart::kTimeBound, {}}, this);
    fileRun->setFileName(path);
    fileRun->execute();
    return {fileRun->lastResult(), reported.messages()};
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
        pid = run(program).first;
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

    const auto [result, reported] = run(path);
    QCOMPARE(result, -error);
    QCOMPARE(reported, QStringList {QString::fromLocal8Bit(std::strerror(error))});
}

void TestLauncher::folderWithoutSearchPermission()
{
    const QByteArray folder = m_dir.path().toLocal8Bit() + "/locked";
    QVERIFY(mkdirs(folder + "/7"));
    QVERIFY(copyExecutable(VL_RECORDER, folder + "/7/radio.exe"));
    QVERIFY(::chmod(folder.constData(), 0600) == 0);
    const WithoutPermissionOverride asAnyUser;
    QVERIFY(asAnyUser.dropped());
    const pid_t result = run(folder + "/7/radio.exe").first;
    ::chmod(folder.constData(), 0755);
    QCOMPARE(result, -EACCES);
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
    int refused = 0;
    const ProcessWatch::PidfdOpener refuse = [&refused](pid_t) {
        ++refused;
        errno = ENOSYS;
        return -1;
    };
    qputenv("VL_RECORDER_STAY_MS", QByteArray::number(kStayMs));
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    const int error = spawnDetached(&pid, program, {program});
    qunsetenv("VL_RECORDER_STAY_MS");
    QCOMPARE(error, 0);
    const auto killGuard = qScopeGuard([pid] { ::kill(pid, SIGKILL); });
    const std::unique_ptr<ProcessWatch> watch
        = withPidfd ? std::make_unique<ProcessWatch>(pid) : std::make_unique<ProcessWatch>(pid, refuse);
    QSignalSpy ended(watch.get(), &ProcessWatch::ended);
    QCOMPARE(refused, withPidfd ? 0 : 1);
    // The launch does not wait for the program.
    QVERIFY(::kill(pid, 0) == 0);
    QVERIFY(watch->running());

    QVERIFY(ended.wait(10000));
    QVERIFY2(
        timer.elapsed() >= kStayMs, qPrintable(QStringLiteral("reaped after %1 ms").arg(timer.elapsed())));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!watch->running());
    // Collected: neither running nor a zombie.
    QVERIFY(::kill(pid, 0) != 0);
    QCOMPARE(errno, ESRCH);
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
    const auto [pid, reported] = run(launcherFolder + "Lessons/4/label.exe", launcherFolder);
    if (started.isEmpty()) {
        QCOMPARE(pid, -ENOENT);
        QCOMPARE(reported, QStringList {QString::fromLocal8Bit(std::strerror(ENOENT))});
        return;
    }
    QVERIFY2(pid > 0, qPrintable(reported.join(u'\n')));
    const QList<Record> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("pid").toInt(), pid);
    QCOMPARE(QByteArray::fromHex(records.first().value("argv0")), root + started);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
