#include "lessons/file_run.h"
#include "lessons/lesson_start.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace lessons;

namespace {

// gcc tells of AddressSanitizer with a macro, clang only through a feature test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Measured growth is about 200 kB over 10,000 launches (allocator and Qt's event
// bookkeeping settling); a leak of even 200 bytes a launch would pass 2 MB.
constexpr long kRssBoundKb = 2048;

int openDescriptorCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Our children, either those still running or those that have ended but were
// not collected (zombies).
int childProcesses(bool zombies)
{
    int found = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid ...: comm may hold blanks, so read after the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self && (fields.at(0) == "Z") == zombies)
            ++found;
    }
    return found;
}

int recordCount(const QString &log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
}

} // namespace

// Thousands of presses through the same path a button takes must leave nothing behind.
class TestLaunchStress final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void manyShortLivedLessons();
    void lessonsThatStayAWhile();

private:
    void launchMany(int count, int stayMs);

    QTemporaryDir m_dir;
    QByteArray m_program;
};

void TestLaunchStress::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(QStringLiteral("lesson.exe")).toLocal8Bit();
    QVERIFY(QFile::copy(QStringLiteral(VL_RECORDER), QString::fromLocal8Bit(m_program)));
    QVERIFY(QFile::setPermissions(
        QString::fromLocal8Bit(m_program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qunsetenv("VL_RECORDER_LOG");
}

void TestLaunchStress::launchMany(int count, int stayMs)
{
    // The recorder stays only once it has logged its start; without a log it
    // ends at once.
    const QString log = m_dir.filePath(QStringLiteral("log-%1").arg(stayMs));
    if (stayMs > 0)
        qputenv("VL_RECORDER_LOG", log.toLocal8Bit());
    qputenv("VL_RECORDER_STAY_MS", QByteArray::number(stayMs));
    const auto restore = qScopeGuard([] {
        qunsetenv("VL_RECORDER_LOG");
        qunsetenv("VL_RECORDER_STAY_MS");
    });
    // No desktop: the starts end with their programs.
    FileRun run({{}, LessonStart::kTimeBound, {}});
    run.setFileName(m_program);
    // The starts whose programs have not ended yet.
    auto watched = [&run] { return int(run.findChildren<LessonStart *>().size()); };
    // Warm up once so that lazily made objects do not count as growth.
    QVERIFY(run.execute());
    QTRY_COMPARE_WITH_TIMEOUT(watched(), 0, 10000);

    const int fdsBefore = openDescriptorCount();
    const long rssBefore = residentKilobytes();
    int alive = 0;
    for (int i = 0; i < count; ++i) {
        QVERIFY2(run.execute(), qPrintable(QStringLiteral("launch %1 failed").arg(i)));
        // As between two presses, the loop runs and ended children are collected.
        QCoreApplication::processEvents();
        alive = std::max(alive, watched());
    }
    if (stayMs > 0) {
        QVERIFY2(alive > 1, qPrintable(QStringLiteral("at most %1 child alive at once").arg(alive)));
        // Each one stayed, and all of them have ended before the count.
        QTRY_COMPARE_WITH_TIMEOUT(childProcesses(false), 0, 60000);
        QCOMPARE(recordCount(log), count + 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(watched(), 0, 60000);
    QCoreApplication::processEvents();

    QCOMPARE(childProcesses(true), 0);
    QCOMPARE(openDescriptorCount(), fdsBefore);
    const long grown = residentKilobytes() - rssBefore;
    qInfo("launches %d, at most %d alive, descriptors %d -> %d, RSS %ld -> %ld kB", count, alive, fdsBefore,
        openDescriptorCount(), rssBefore, residentKilobytes());
    // AddressSanitizer keeps freed memory in quarantine; LeakSanitizer checks at exit instead.
    if (!kAddressSanitizer)
        QVERIFY2(grown < kRssBoundKb, qPrintable(QStringLiteral("RSS grew by %1 kB").arg(grown)));
}

void TestLaunchStress::manyShortLivedLessons()
{
    launchMany(10000, 0);
}

void TestLaunchStress::lessonsThatStayAWhile()
{
    // Many alive at once, ending later while the loop keeps running.
    launchMany(300, 500);
}

QTEST_GUILESS_MAIN(TestLaunchStress)
#include "tst_launch_stress.moc"
