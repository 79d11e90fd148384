#include "lessons/windows_program.h"
#include "lessons/wine_prestart.h"
#include "tests/fixtures/pe_image.h"
#include "tests/support/with_environment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

using namespace lessons;
using support::WithEnvironment;

namespace {

constexpr qint64 kInfTime = 1676758571;

// Stand-ins for Wine's programs: each notes its priority and its standard
// descriptors. The server ends, as Wine's does once it is ready, when the test
// lets it; the "wine" holder reads its input to the end.
constexpr char kServer[] = R"sh(#!/bin/sh
echo "server nice=$(cut -d' ' -f19 /proc/$$/stat) args=$* in=$(readlink /proc/$$/fd/0)" >>"$VL_WINE_LOG"
while [ ! -e "$VL_WINE_LOG.ready" ]; do sleep 0.05; done
)sh";
constexpr char kWine[] = R"sh(#!/bin/sh
echo "holder nice=$(cut -d' ' -f19 /proc/$$/stat) args=$* in=$(readlink /proc/$$/fd/0) out=$(readlink /proc/$$/fd/1) err=$(readlink /proc/$$/fd/2)" >>"$VL_WINE_LOG"
cat >/dev/null
echo "holder input ended" >>"$VL_WINE_LOG"
)sh";

void writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

} // namespace

class TestWinePrestart final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void prefixReady_data();
    void prefixReady();
    void windowsLessons_data();
    void windowsLessons();
    void startsServerThenHolderThatEndsWithUs_data();
    void startsServerThenHolderThatEndsWithUs();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QByteArray bytes(const QString &relative) const { return QFile::encodeName(path(relative)); }
    QString log() const { return path(QStringLiteral("wine.log")); }
    QStringList logLines() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWinePrestart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(path(QStringLiteral("bin/wine")), kWine, QFile::ReadOwner | QFile::ExeOwner);
    writeFile(path(QStringLiteral("bin/wineserver")), kServer, QFile::ReadOwner | QFile::ExeOwner);
    writeFile(path(QStringLiteral("share/wine/wine.inf")), "[Version]\n", QFile::ReadOwner);
    const utimbuf times {kInfTime, kInfTime};
    QCOMPARE(::utime(bytes(QStringLiteral("share/wine/wine.inf")).constData(), &times), 0);
}

QStringList TestWinePrestart::logLines() const
{
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestWinePrestart::prefixReady_data()
{
    QTest::addColumn<QByteArray>("mark"); // the content of .update-timestamp; null: no such file
    QTest::addColumn<bool>("withInf");
    QTest::addColumn<bool>("ready");

    const QByteArray same = QByteArray::number(kInfTime) + '\n';
    QTest::newRow("set up for this Wine") << same << true << true;
    QTest::newRow("set up for an older Wine") << QByteArray("1600000000\n") << true << false;
    QTest::newRow("updates turned off") << QByteArray("disable\n") << true << true;
    QTest::newRow("never set up") << QByteArray() << true << false;
    QTest::newRow("set up, wine.inf not where expected") << QByteArray("1600000000\n") << false << true;
    // Wine marks the folder before it sets it up.
    QTest::newRow("marked, still being made by the launcher") << same << true << false;
}

void TestWinePrestart::prefixReady()
{
    QFETCH(QByteArray, mark);
    QFETCH(bool, withInf);
    QFETCH(bool, ready);
    if (!mark.isNull())
        writeFile(
            path(QStringLiteral("prefix/.update-timestamp")), mark, QFile::ReadOwner | QFile::WriteOwner);
    if (QByteArrayView(QTest::currentDataTag()).contains("being made"))
        writeFile(path(QStringLiteral("prefix/.videolectures-making")), {}, QFile::ReadOwner);
    const QByteArray inf
        = withInf ? bytes(QStringLiteral("share/wine/wine.inf")) : bytes(QStringLiteral("none.inf"));
    QCOMPARE(winePrefixReady(bytes(QStringLiteral("prefix")), inf), ready);
}

void TestWinePrestart::windowsLessons_data()
{
    QTest::addColumn<QString>("onDisk"); // the one lesson file, below the launcher's folder
    QTest::addColumn<int>("machine"); // 0: a native program
    QTest::addColumn<QString>("loaders"); // Debian's, beside our "wine"
    QTest::addColumn<bool>("needsWine");

    const QString asNamed = QStringLiteral("LesKurs/bd_in_tabl.exe");
    const QString both = QStringLiteral("wine64 wine");
    QTest::newRow("Windows lesson") << asNamed << 0x8664 << both << true;
    QTest::newRow("Windows lesson in upper case")
        << QStringLiteral("LESKURS/BD_IN_TABL.EXE") << 0x8664 << both << true;
    QTest::newRow("32-bit lesson") << asNamed << 0x14C << both << true;
    // Its button says what to install; a settings folder would serve nothing.
    QTest::newRow("32-bit lesson, Wine without its 32-bit part")
        << asNamed << 0x14C << QStringLiteral("wine64") << false;
    QTest::newRow("native lesson") << asNamed << 0 << both << false;
    QTest::newRow("no lesson at all") << QString() << 0 << both << false;
}

void TestWinePrestart::windowsLessons()
{
    QFETCH(QString, onDisk);
    QFETCH(int, machine);
    QFETCH(QString, loaders);
    QFETCH(bool, needsWine);

    const QString course = QStringLiteral("course/");
    if (!onDisk.isEmpty()) {
        const QByteArray content = machine ? fixtures::peImage(0x80, quint16(machine))
                                           : QByteArray("\x7f"
                                                        "ELF");
        writeFile(path(course + onDisk), content, QFile::ReadOwner);
    }
    for (const QString &loader : loaders.split(u' '))
        writeFile(
            path(QStringLiteral("lib/wine/") + loader), "#!/bin/sh\n", QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray folder = bytes(course) + '/';
    const QByteArrayList programs = {folder + "Lessons/1/kalk.exe", folder + "LesKurs/bd_in_tabl.exe"};
    QCOMPARE(courseNeedsWine(programs, folder, bytes(QStringLiteral("bin/wine"))), needsWine);
}

void TestWinePrestart::startsServerThenHolderThatEndsWithUs_data()
{
    QTest::addColumn<bool>("endWhileServerStarts");
    QTest::newRow("launcher ends after the server is up") << false;
    // A server that no client reaches never ends: the holder must still come.
    QTest::newRow("launcher ends while the server starts") << true;
}

void TestWinePrestart::startsServerThenHolderThatEndsWithUs()
{
    QFETCH(bool, endWhileServerStarts);
    // The stand-ins need the system's tools after our "wine".
    const QByteArray path = bytes(QStringLiteral("bin")) + ':' + qgetenv("PATH");
    writeFile(m_dir->filePath(QStringLiteral("prefix/.update-timestamp")), "disable\n", QFile::ReadOwner);
    const WithEnvironment env {{"PATH", path}, {"VL_WINE_LOG", QFile::encodeName(log())},
        {"WINEPREFIX", bytes(QStringLiteral("prefix"))}};
    // Passing or failing, the stand-in server is let go and the holder's input ends.
    const auto letGo
        = qScopeGuard([this] { QFile(log() + QStringLiteral(".ready")).open(QIODevice::WriteOnly); });
    auto prestart = std::make_unique<WinePrestart>(QByteArray());
    QSignalSpy started(prestart.get(), &WinePrestart::holderStarted);
    prestart->start();
    QCOMPARE(started.count(), 1);
    const pid_t holder = started.at(0).at(0).value<pid_t>();
    QVERIFY(holder > 0);
    QTRY_COMPARE_WITH_TIMEOUT(logLines().size(), 1, 30000);
    // The holder waits for the server, or its Wine would start one of its own.
    QCOMPARE(logLines().size(), 1);
    if (endWhileServerStarts)
        prestart.reset();
    writeFile(log() + QStringLiteral(".ready"), {}, QFile::ReadOwner);
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() >= 2, 30000);

    // The server first and as the lessons run; the holder once it is up, at the lowest priority.
    const QStringList lines = logLines();
    QCOMPARE(lines.at(0), QStringLiteral("server nice=0 args= in=/dev/null"));
    QVERIFY2(
        lines.at(1).startsWith(QStringLiteral("holder nice=19 args=cmd in=pipe:")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(" out=/dev/null err=/dev/null")), qPrintable(lines.at(1)));

    if (!endWhileServerStarts) {
        QCOMPARE(::getpgid(holder), holder);
        prestart->start();
        QCOMPARE(started.count(), 1);
        QCOMPARE(::kill(holder, 0), 0);
        prestart.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(QStringLiteral("holder input ended")), 30000);
    // Its watch went with the object: collected here, as the launcher's end would.
    pid_t collected = 0;
    QVERIFY(QTest::qWaitFor([&] { return (collected = ::waitpid(holder, nullptr, WNOHANG)) != 0; }, 30000));
    QCOMPARE(collected, holder);
}

QTEST_MAIN(TestWinePrestart)
#include "tst_wine_prestart.moc"
