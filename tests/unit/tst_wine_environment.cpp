#include "lessons/wine_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using lessons::RussianLocale;

namespace {

// Every category that LC_ALL also sets, LC_CTYPE aside.
const QByteArrayList kOtherCategories = {"LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES",
    "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

QByteArrayList eachOtherCategory(const QByteArray &locale)
{
    QByteArrayList result;
    for (const QByteArray &category : kOtherCategories)
        result.append(category + '=' + locale);
    return result;
}

QByteArrayList sorted(QByteArrayList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestWineEnvironment final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void environmentOfWineChild_data();
    void environmentOfWineChild();
    void localeThatTheCourseCarries();

private:
    QTemporaryDir m_dir;
    QByteArray m_carried;
    QByteArray m_system;
};

void TestWineEnvironment::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_carried = QFile::encodeName(m_dir.filePath(QStringLiteral("course/.videolectures/locale")));
    m_system = QFile::encodeName(m_dir.filePath(QStringLiteral("system")));
    // Folders as glibc finds them through LOCPATH, under their code set's normalised name.
    QVERIFY(QDir().mkpath(QFile::decodeName(m_carried + "/ru_RU.UTF-8")));
    QVERIFY(QDir().mkpath(QFile::decodeName(m_system + "/C.utf8")));
    QVERIFY(QDir().mkpath(QFile::decodeName(m_system + "/en_GB.utf8")));
}

void TestWineEnvironment::environmentOfWineChild_data()
{
    QTest::addColumn<QByteArrayList>("launcher");
    QTest::addColumn<bool>("installed"); // ru_RU.UTF-8 on the system
    QTest::addColumn<bool>("carried"); // ... in the course folder
    QTest::addColumn<QByteArrayList>("child");

    const QByteArrayList rest = {"HOME=/home/student", "PATH=/usr/bin:/bin", "DISPLAY=:0", "WINEDEBUG=-all"};
    const QByteArray ru = "LC_CTYPE=ru_RU.UTF-8";
    const QByteArray locpath = "LOCPATH=" + m_carried + ':' + m_system;

    QTest::newRow("English") << rest + QByteArrayList {"LANG=en_US.UTF-8"} << true << true
                             << rest + QByteArrayList {"LANG=en_US.UTF-8", ru};
    QTest::newRow("C.UTF-8") << rest + QByteArrayList {"LANG=C.UTF-8"} << true << false
                             << rest + QByteArrayList {"LANG=C.UTF-8", ru};
    QTest::newRow("nothing set") << rest << true << false << rest + QByteArrayList {ru};
    QTest::newRow("English character type under a Russian LANG")
        << rest + QByteArrayList {"LANG=ru_RU.UTF-8", "LC_CTYPE=en_US.UTF-8"} << true << false
        << rest + QByteArrayList {"LANG=ru_RU.UTF-8", ru};
    QTest::newRow("LC_ALL taken apart")
        << rest + QByteArrayList {"LC_ALL=en_US.UTF-8", "LC_TIME=de_DE.UTF-8", "LANG=fr_FR.UTF-8"} << true
        << false << rest + QByteArrayList {"LANG=fr_FR.UTF-8", ru} + eachOtherCategory("en_US.UTF-8");

    QTest::newRow("LC_ALL over a Russian character type")
        << rest + QByteArrayList {"LC_ALL=en_US.UTF-8", "LC_CTYPE=ru_RU.UTF-8"} << true << false
        << rest + QByteArrayList {ru} + eachOtherCategory("en_US.UTF-8");

    // Already Cyrillic, by whichever variable glibc takes it from: as it is,
    // though a Russian UTF-8 locale could be given, installed or carried.
    for (const QByteArrayList &cyrillic :
        {QByteArrayList {"LANG=ru_RU.UTF-8"}, QByteArrayList {"LANG=en_US.UTF-8", "LC_CTYPE=uk_UA.UTF-8"},
            QByteArrayList {"LC_ALL=ru_RU.KOI8-R"},
            QByteArrayList {"LC_ALL=uk_UA.KOI8-U", "LC_CTYPE=en_US.UTF-8"},
            QByteArrayList {"LANG=be_BY.UTF-8@latin"}}) {
        QTest::addRow("Cyrillic already, installed: %s", cyrillic.join(' ').constData())
            << rest + cyrillic << true << false << rest + cyrillic;
        QTest::addRow("Cyrillic already, carried: %s", cyrillic.join(' ').constData())
            << rest + cyrillic << false << true << rest + cyrillic;
    }

    // None installed: the course's, through LOCPATH, with every other category loadable there.
    QTest::newRow("carried, C.UTF-8") << rest + QByteArrayList {"LANG=C.UTF-8"} << false << true
                                      << rest + QByteArrayList {"LANG=C.UTF-8", ru, locpath};
    QTest::newRow("carried, English as a folder")
        << rest + QByteArrayList {"LANG=en_GB.UTF-8"} << false << true
        << rest + QByteArrayList {"LANG=en_GB.UTF-8", ru, locpath};
    QTest::newRow("carried, English only in the archive")
        << rest + QByteArrayList {"LANG=en_US.UTF-8"} << false << true
        << rest + QByteArrayList {"LANG=en_US.UTF-8", ru, locpath} + eachOtherCategory("C.UTF-8");
    QTest::newRow("carried, LC_ALL taken apart")
        << rest + QByteArrayList {"LC_ALL=en_GB.UTF-8", "LANG=de_DE.UTF-8"} << false << true
        << rest + QByteArrayList {"LANG=de_DE.UTF-8", ru, locpath} + eachOtherCategory("en_GB.UTF-8");
    QTest::newRow("none installed, none carried") << rest + QByteArrayList {"LANG=en_US.UTF-8"} << false
                                                  << false << rest + QByteArrayList {"LANG=en_US.UTF-8"};
}

void TestWineEnvironment::environmentOfWineChild()
{
    QFETCH(QByteArrayList, launcher);
    QFETCH(bool, installed);
    QFETCH(bool, carried);
    QFETCH(QByteArrayList, child);

    QByteArrayList asked;
    const RussianLocale russian {[&](const QByteArray &name) {
                                     asked.append(name);
                                     return installed;
                                 },
        carried ? m_carried : QByteArray(), m_system};
    // As one line each, so that a failure shows both environments.
    QCOMPARE(sorted(lessons::wineEnvironment(launcher, russian)).join(' '), sorted(child).join(' '));
    for (const QByteArray &name : asked)
        QCOMPARE(name, QByteArray("ru_RU.UTF-8"));
}

void TestWineEnvironment::localeThatTheCourseCarries()
{
    // Found by the name the build gives it, whatever locales the system has.
    QFile ctype(QFile::decodeName(m_carried + "/ru_RU.UTF-8/LC_CTYPE"));
    QVERIFY(ctype.open(QIODevice::WriteOnly));
    ctype.close();
    const QByteArray course = QFile::encodeName(m_dir.filePath(QStringLiteral("course"))) + '/';
    QCOMPARE(lessons::carriedRussianLocale(course), m_carried);
    QCOMPARE(lessons::carriedRussianLocale(QFile::encodeName(m_dir.path()) + '/'), QByteArray());
    QCOMPARE(lessons::carriedRussianLocale({}), QByteArray());
}

QTEST_GUILESS_MAIN(TestWineEnvironment)
#include "tst_wine_environment.moc"
