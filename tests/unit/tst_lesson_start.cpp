#include "lessons/file_run.h"
#include "lessons/lesson_start.h"
#include "lessons/start_display.h"
#include "lessons/wine_environment.h"
#include "lessons/wine_prestart.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/fixtures/pe_image.h"
#include "tests/support/lesson_files.h"
#include "tests/support/reported_errors.h"
#include "tests/support/with_environment.h"

#include <csignal>
#include <cstring>

using namespace lessons;
using namespace support;

namespace {

// What the box says under the refusal's text when a Windows program meets no wine.
const QString kNoWineHint
    = QStringLiteral("Этот урок — программа Windows; чтобы его запустить, установите Wine (пакет wine).");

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

// The desktop as a start sees it, driven by the test: what the start
// announced and removed, and the windows it is told of.
struct Desktop {
    QByteArrayList announced;
    QByteArrayList removed;
    QPointer<StartDisplay> display;
};

class FakeDisplay final : public StartDisplay {
public:
    FakeDisplay(Desktop *desktop, QObject *parent)
        : StartDisplay(parent)
        , m_desktop(desktop)
    {
        m_desktop->display = this;
    }
    void announce(const QByteArray &id, const QByteArray &) override { m_desktop->announced.append(id); }
    void remove(const QByteArray &id) override { m_desktop->removed.append(id); }

private:
    Desktop *m_desktop;
};

LessonStart::Setup setupFor(const QByteArray &launcherFolder, Desktop *desktop,
    std::chrono::milliseconds timeBound = LessonStart::kTimeBound)
{
    LessonStart::Setup setup {launcherFolder, timeBound, {}};
    if (desktop)
        setup.openDisplay = [desktop](QObject *parent) { return new FakeDisplay(desktop, parent); };
    return setup;
}

// Stand-ins for Wine's programs in root/bin. "wine wineboot" notes how it was
// started, waits for root/boot-go and ends with the status written there,
// marking the settings folder set up when that is 0; "wine cmd", the holder,
// reads its input to the end; "wine PROGRAM" writes its environment to
// root/env, waits for root/go and then ends as ending says. "wineserver -w"
// waits for root/server-go. None writes to the test's output, which ctest
// reads to its end.
bool writeStandInWine(const QByteArray &root, const QByteArray &ending, const QByteArray &layout = {})
{
    if (!mkdirs(root + "bin") || !mkdirs(root + "lib/wine"))
        return false;
    const QByteArray wine = R"sh(#!/bin/sh
exec >/dev/null 2>&1
root=${0%/bin/*}
case "$1" in
wineboot)
    echo "boot $2 nice=$(cut -d' ' -f19 /proc/$$/stat) io=$(ionice -p $$ | cut -d: -f1) display=${DISPLAY-none} wayland=${WAYLAND_DISPLAY-none} id=${DESKTOP_STARTUP_ID-none}" >>"$root/log"
    while [ ! -e "$root/boot-go" ]; do sleep 0.02; done
    status=$(cat "$root/boot-go")
    [ "$status" = 0 ] && echo disable >"$WINEPREFIX/.update-timestamp"
    exit "$status";;
cmd)
    echo holder >>"$root/log"
    cat >/dev/null
    exit 0;;
esac
env >"$root/env"
while [ ! -e "$root/go" ]; do sleep 0.02; done
)sh" + ending
        + '\n';
    const QByteArray server = R"sh(#!/bin/sh
exec >/dev/null 2>&1
root=${0%/bin/*}
[ "$1" = -w ] || exit 0
echo "server waits" >>"$root/log"
while [ ! -e "$root/server-go" ]; do sleep 0.02; done
)sh";
    bool ok = writeFile(root + "bin/wine", wine, 0755) && writeFile(root + "bin/wineserver", server, 0755);
    for (const QByteArray &loader : layout.split(' ')) {
        if (!loader.isEmpty())
            ok = ok && writeFile(root + "lib/wine/" + loader, "#!/bin/sh\n", 0755);
    }
    return ok;
}

QByteArrayList lines(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList result = file.readAll().split('\n');
    result.removeAll(QByteArray());
    return result;
}

QByteArray variable(const QByteArrayList &environment, const QByteArray &name)
{
    for (const QByteArray &entry : environment) {
        if (entry.startsWith(QByteArray(name + '=')))
            return entry.sliced(name.size() + 1);
    }
    return {};
}

bool exists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

} // namespace

class TestLessonStart final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsProgramStartsThroughWine_data();
    void windowsProgramStartsThroughWine();
    void windowsProgramWithoutWine_data();
    void windowsProgramWithoutWine();
    void states_data();
    void states();
    void startupIdOnlyWhenAnnounced_data();
    void startupIdOnlyWhenAnnounced();
    void eachStartHasItsOwnId();
    void wineChildEnvironment();

private:
    QByteArray recordedPath() const { return m_dir.path().toLocal8Bit() + "/log"; }

    QTemporaryDir m_dir;
};

void TestLessonStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("VL_RECORDER_LOG", recordedPath());
    qunsetenv("VL_RECORDER_STAY_MS");
    // Set up for good unless a test makes its own: Wine starts at once.
    const QByteArray prefix = m_dir.path().toLocal8Bit() + "/prefix";
    QVERIFY(mkdirs(prefix));
    QVERIFY(writeFile(prefix + "/.update-timestamp", "disable\n", 0644));
    qputenv("WINEPREFIX", prefix);
}

void TestLessonStart::windowsProgramStartsThroughWine_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<int>("mode");

    QTest::newRow("execute bit") << QByteArray("Lessons/7/radio.exe") << 0755;
    QTest::newRow("no execute bit") << QByteArray("Lessons/7/radio.exe") << 0644;
    QTest::newRow("as from a Windows disc") << QByteArray("LESSONS/7/RADIO.EXE") << 0444;
}

void TestLessonStart::windowsProgramStartsThroughWine()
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

    FileRun run(setupFor(root + "course/", nullptr));
    run.setFileName(root + "course/Lessons/7/radio.exe");
    {
        const UntidyParent parent;
        QVERIFY(parent.leaked() > 2);
        const WithEnvironment path {{"PATH", "/nonexistent:" + root + "bin:/usr/bin"}};
        QVERIFY(run.execute());
    }
    const pid_t pid = run.lastResult();
    QVERIFY(pid > 0);

    QTRY_COMPARE_WITH_TIMEOUT(readRecords(QString::fromLocal8Bit(recordedPath())).size(), 1, 10000);
    const Record r = readRecords(QString::fromLocal8Bit(recordedPath())).first();
    QCOMPARE(r.value("pid").toInt(), pid);
    QCOMPARE(r.value("argc"), QByteArray("2"));
    QCOMPARE(QByteArray::fromHex(r.value("argv0")), QByteArray("wine"));
    QCOMPARE(QByteArray::fromHex(r.value("argv1")), root + "course/" + onDisk);
    verifyCleanStart(r);
    // Reaped: the start is over once its program is.
    QTRY_VERIFY_WITH_TIMEOUT(run.findChildren<LessonStart *>().isEmpty(), 10000);
    QCOMPARE(::kill(pid, 0), -1);
}

void TestLessonStart::windowsProgramWithoutWine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error");

    QTest::newRow("execute bit") << 0755 << ENOEXEC;
    QTest::newRow("no execute bit") << 0644 << EACCES;
}

void TestLessonStart::windowsProgramWithoutWine()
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

    const ReportedErrors reported;
    FileRun run(setupFor({}, nullptr));
    run.setFileName(folder + "/kalk.exe");
    bool ran = false;
    {
        const WithEnvironment path {{"PATH", folder + "/bin:" + folder + ":" + "relative/bin"}};
        ran = run.execute();
    }
    QVERIFY(!ran);
    QCOMPARE(run.lastResult(), -error);
    QCOMPARE(reported.messages(),
        QStringList {QString::fromLocal8Bit(std::strerror(error)) + u'\n' + kNoWineHint});
    QVERIFY(!run.busy());
}

namespace {

// Wine's settings folder when the button is pressed.
enum class Folder { Ready, Made, CannotBeMade };
// How the start learns of a window, in the test.
enum class Window { None, OfProcess, RemovedByLesson, OfWineHelper, TimeBound };

} // namespace

void TestLessonStart::states_data()
{
    QTest::addColumn<int>("machine");
    QTest::addColumn<QByteArray>("layout"); // Debian's loaders beside the stand-in
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("desktop"); // with startup notification and a window list
    QTest::addColumn<int>("window");
    QTest::addColumn<QByteArray>("ending"); // how the lesson's Wine ends
    QTest::addColumn<QString>("reported"); // empty: no box

    const QString exited1 = QStringLiteral("Wine не смог запустить этот урок (код завершения 1)");
    const QString no32 = QString::fromLocal8Bit(std::strerror(EACCES))
        + QStringLiteral("\nЭтот урок — 32-разрядная программа Windows; чтобы его запустить, установите "
                         "32-разрядную часть Wine: пакет wine32 после sudo dpkg --add-architecture i386 "
                         "и sudo apt update.");
    const int x64 = 0x8664;
    const int ready = int(Folder::Ready);
    auto row = [](const char *tag) { return &QTest::newRow(tag); };

    *row("ready at once, exits 1") << x64 << QByteArray("wine64") << ready << true << int(Window::None)
                                   << QByteArray("exit 1") << exited1;
    *row("ready at once, exits 0") << x64 << QByteArray() << ready << true << int(Window::None)
                                   << QByteArray("exit 0") << QString();
    *row("killed by a signal before any window")
        << x64 << QByteArray() << ready << true << int(Window::None) << QByteArray("kill -KILL $$")
        << QStringLiteral("Wine не смог запустить этот урок: процесс прерван сигналом %1").arg(SIGKILL);
    *row("32-bit, other layout, exits 1")
        << 0x14C << QByteArray() << ready << true << int(Window::None) << QByteArray("exit 1") << exited1;
    *row("32-bit, Wine has its 32-bit part, exits 1") << 0x14C << QByteArray("wine64 wine") << ready << true
                                                      << int(Window::None) << QByteArray("exit 1") << exited1;
    *row("32-bit, no 32-bit part") << 0x14C << QByteArray("wine64") << ready << true << int(Window::None)
                                   << QByteArray("exit 1") << no32;
    *row("window seen, then 1") << x64 << QByteArray() << ready << true << int(Window::OfProcess)
                                << QByteArray("exit 1") << QString();
    *row("its own startup notification ended, then 1")
        << x64 << QByteArray() << ready << true << int(Window::RemovedByLesson) << QByteArray("exit 1")
        << QString();
    *row("a window of a Wine helper ignored, then 1")
        << x64 << QByteArray() << ready << true << int(Window::OfWineHelper) << QByteArray("exit 1")
        << exited1;
    *row("no desktop, time bound passed, then 1")
        << x64 << QByteArray() << ready << false << int(Window::TimeBound) << QByteArray("exit 1")
        << QString();
    *row("waits for the folder, then its window")
        << x64 << QByteArray() << int(Folder::Made) << true << int(Window::OfProcess) << QByteArray("exit 0")
        << QString();
    *row("waits for the folder, no desktop") << x64 << QByteArray() << int(Folder::Made) << false
                                             << int(Window::None) << QByteArray("exit 0") << QString();
    *row("folder cannot be made") << x64 << QByteArray() << int(Folder::CannotBeMade) << true
                                  << int(Window::None) << QByteArray("exit 0")
                                  << QStringLiteral("Wine не смог запустить этот урок (код завершения 5)");
}

void TestLessonStart::states()
{
    QFETCH(int, machine);
    QFETCH(QByteArray, layout);
    QFETCH(int, folder);
    QFETCH(bool, desktop);
    QFETCH(int, window);
    QFETCH(QByteArray, ending);
    QFETCH(QString, reported);
    const QByteArray root = m_dir.path().toLocal8Bit() + "/states-" + QTest::currentDataTag() + '/';
    QVERIFY(writeStandInWine(root, ending, layout));
    QVERIFY(mkdirs(root + "course/Lessons/7"));
    QVERIFY(writeFile(root + "course/Lessons/7/radio.exe", fixtures::peImage(0x80, quint16(machine)), 0644));
    const QByteArray prefix = root + "prefix";
    if (Folder(folder) == Folder::Ready) {
        QVERIFY(mkdirs(prefix));
        QVERIFY(writeFile(prefix + "/.update-timestamp", "disable\n", 0644));
    }
    const WithEnvironment env {{"PATH", root + "bin:/usr/bin:/bin"}, {"WINEPREFIX", prefix},
        {"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-9"}};

    Desktop shown;
    const auto bound
        = Window(window) == Window::TimeBound ? std::chrono::milliseconds(50) : LessonStart::kTimeBound;
    const ReportedErrors reports;
    auto run = std::make_unique<FileRun>(setupFor(root + "course/", desktop ? &shown : nullptr, bound));
    QPointer<LessonStart> start;
    // Passing or failing, nothing of the row runs on: every stand-in is let
    // go, and the lesson's session killed.
    const auto ends = qScopeGuard([&] {
        for (const char *gate : {"go", "server-go"})
            writeFile(root + gate, "", 0644);
        if (!exists(root + "boot-go"))
            writeFile(root + "boot-go", "1", 0644);
        if (start && start->pid() > 0)
            ::kill(-start->pid(), SIGKILL);
        run.reset();
    });

    run->setFileName(root + "course/Lessons/7/radio.exe");
    const bool ran = run->execute();
    start = run->findChild<LessonStart *>();
    if (!ran) {
        // Told before starting: Wine never ran.
        QCOMPARE(reports.messages(), QStringList {reported});
        QVERIFY(!exists(root + "env"));
        QVERIFY(!run->busy());
        return;
    }
    QVERIFY(start);
    QVERIFY(run->busy());
    QCOMPARE(shown.announced, desktop ? QByteArrayList {start->id()} : QByteArrayList());

    if (Folder(folder) != Folder::Ready) {
        // Made unseen first, at the lowest priorities; the lesson waits.
        QTRY_VERIFY_WITH_TIMEOUT(!lines(root + "log").isEmpty(), 10000);
        QCOMPARE(lines(root + "log").first(),
            QByteArray("boot --init nice=19 io=idle display=none wayland=none id=none"));
        QCOMPARE(start->pid(), -1);
        QVERIFY(writeFile(root + "boot-go", Folder(folder) == Folder::Made ? "0" : "5", 0644));
        // Its server gone before anything else uses the folder.
        QTRY_VERIFY_WITH_TIMEOUT(lines(root + "log").contains("server waits"), 10000);
        QVERIFY(run->busy());
        QVERIFY(!exists(root + "env"));
        QVERIFY(writeFile(root + "server-go", "", 0644));
        if (Folder(folder) == Folder::CannotBeMade) {
            QTRY_COMPARE_WITH_TIMEOUT(reports.messages(), QStringList {reported}, 10000);
            QVERIFY(!run->busy());
            QVERIFY(!exists(root + "env"));
            return;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(exists(root + "env") && start && start->pid() > 0, 10000);
    const pid_t pid = start->pid();
    // The startup ID goes to the lesson only when the start was announced.
    QTRY_VERIFY_WITH_TIMEOUT(!lines(root + "env").isEmpty(), 10000);
    QCOMPARE(variable(lines(root + "env"), "DESKTOP_STARTUP_ID"), desktop ? start->id() : QByteArray());

    const QByteArray id = start->id();
    switch (Window(window)) {
    case Window::None:
        break;
    case Window::OfProcess:
        emit shown.display->windowMapped(pid);
        QVERIFY(!run->busy());
        break;
    case Window::RemovedByLesson:
        emit shown.display->removed(id, pid);
        QVERIFY(!run->busy());
        break;
    case Window::OfWineHelper:
        // Wine's box about a settings update: another process, the lesson's startup ID.
        emit shown.display->removed(id, pid + 1);
        emit shown.display->windowMapped(pid + 1);
        QVERIFY(run->busy());
        break;
    case Window::TimeBound:
        QTRY_VERIFY_WITH_TIMEOUT(!run->busy(), 10000);
        break;
    }
    QVERIFY(writeFile(root + "go", "", 0644));
    // Deleted once its program has ended.
    QTRY_VERIFY_WITH_TIMEOUT(start.isNull(), 10000);
    QCOMPARE(reports.messages(), reported.isEmpty() ? QStringList() : QStringList {reported});
    QVERIFY(!run->busy());
    if (desktop)
        QCOMPARE(shown.removed,
            Window(window) == Window::RemovedByLesson ? QByteArrayList() : QByteArrayList {id});
}

void TestLessonStart::startupIdOnlyWhenAnnounced_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("announced") << true;
    QTest::newRow("no desktop to announce on") << false;
}

void TestLessonStart::startupIdOnlyWhenAnnounced()
{
    QFETCH(bool, desktop);
    const QByteArray root = m_dir.path().toLocal8Bit() + "/native-" + QTest::currentDataTag() + '/';
    QVERIFY(mkdirs(root));
    QVERIFY(writeFile(root + "lesson", "#!/bin/sh\nenv >\"${0%/*}/env\"\n", 0755));
    Desktop shown;
    FileRun run(setupFor({}, desktop ? &shown : nullptr));
    run.setFileName(root + "lesson");
    const WithEnvironment env {{"DESKTOP_STARTUP_ID", QByteArray()}};
    QVERIFY(run.execute());
    QTRY_VERIFY_WITH_TIMEOUT(run.findChildren<LessonStart *>().isEmpty(), 10000);
    QCOMPARE(variable(lines(root + "env"), "DESKTOP_STARTUP_ID"),
        desktop ? shown.announced.value(0, "none") : QByteArray());
}

void TestLessonStart::eachStartHasItsOwnId()
{
    // Many within one millisecond, as a fast double press may bring two.
    std::vector<std::unique_ptr<LessonStart>> starts;
    QSet<QByteArray> ids;
    FileRun run(setupFor({}, nullptr));
    WinePrestart *wine = run.findChild<WinePrestart *>();
    QVERIFY(wine);
    for (int i = 0; i < 100; ++i) {
        starts.push_back(std::make_unique<LessonStart>("lesson", setupFor({}, nullptr), nullptr, wine));
        ids.insert(starts.back()->id());
    }
    QCOMPARE(ids.size(), 100);
}

void TestLessonStart::wineChildEnvironment()
{
    const QByteArray root = m_dir.path().toLocal8Bit() + "/wine-environment/";
    QVERIFY(writeStandInWine(root, "exit 0"));
    QVERIFY(writeFile(root + "go", "", 0644));
    QVERIFY(mkdirs(root + "course/.videolectures/locale/ru_RU.UTF-8"));
    QVERIFY(writeFile(root + "course/.videolectures/locale/ru_RU.UTF-8/LC_CTYPE", "", 0644));
    QVERIFY(writeFile(root + "course/lesson.exe", fixtures::peImage(0x80, 0x8664), 0644));
    Desktop shown;
    FileRun run(setupFor(root + "course/", &shown));
    run.setFileName(root + "course/lesson.exe");
    {
        const WithEnvironment env {{"LC_ALL", "C.UTF-8"}, {"PATH", root + "bin:/usr/bin:/bin"}};
        QVERIFY(run.execute());
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.findChildren<LessonStart *>().isEmpty(), 10000);

    const QByteArrayList child = lines(root + "env");
    QCOMPARE(variable(child, "LC_CTYPE"), QByteArray("ru_RU.UTF-8"));
    QCOMPARE(variable(child, "LC_ALL"), QByteArray());
    QCOMPARE(variable(child, "LC_MESSAGES"), QByteArray("C.UTF-8"));
    QCOMPARE(variable(child, "LOCPATH"),
        localeInstalled("ru_RU.UTF-8") ? QByteArray()
                                       : root + "course/.videolectures/locale:/usr/lib/locale");
    QCOMPARE(shown.announced.size(), 1);
    QCOMPARE(variable(child, "DESKTOP_STARTUP_ID"), shown.announced.first());
    QCOMPARE(variable(child, "HOME"), qgetenv("HOME"));
    QCOMPARE(variable(child, "VL_RECORDER_LOG"), recordedPath());
}

QTEST_GUILESS_MAIN(TestLessonStart)
#include "tst_lesson_start.moc"
