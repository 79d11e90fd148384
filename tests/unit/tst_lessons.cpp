#include "lessons/base_folders.h"
#include "lessons/lesson_program.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <link.h>

using namespace lessons;

class TestLessons final : public QObject {
    Q_OBJECT

private slots:
    void programFile_data();
    void programFile();
    void baseFolders_data();
    void baseFolders();
    void ownExecutablePathIsThisProgram();
    void ownExecutablePathThroughTheLoader();
};

namespace {

// The dynamic loader that this program asks for, from its own program headers.
QByteArray programInterpreter()
{
    QByteArray interpreter;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_INTERP)
                    *static_cast<QByteArray *>(data)
                        = reinterpret_cast<const char *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            }
            // The first object is the program itself.
            return 1;
        },
        &interpreter);
    return interpreter;
}

} // namespace

void TestLessons::programFile_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("lessons") << int(BaseFolder::Lessons) << QByteArray("4/label.exe")
                             << QByteArray("/c/Lessons/4/label.exe");
    QTest::newRow("course work, no subfolder") << int(BaseFolder::CourseWork) << QByteArray("bd_in_tabl.exe")
                                               << QByteArray("/c/LesKurs/bd_in_tabl.exe");
    QTest::newRow("joined as is") << int(BaseFolder::Lessons) << QByteArray("../x y")
                                  << QByteArray("/c/Lessons/../x y");
}

void TestLessons::programFile()
{
    QFETCH(int, base);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, file);

    const BaseFolders folders = BaseFolders::forExecutable("/c/videolectures");
    const LessonProgram program {BaseFolder(base), std::string_view(path.constData(), path.size())};
    QCOMPARE(lessons::programFile(folders, program), file);
}

void TestLessons::baseFolders_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("lessons");
    QTest::addColumn<QByteArray>("courseWork");

    QTest::newRow("plain") << QByteArray("/opt/course/videolectures") << QByteArray("/opt/course/Lessons/")
                           << QByteArray("/opt/course/LesKurs/");
    QTest::newRow("root folder") << QByteArray("/videolectures") << QByteArray("/Lessons/")
                                 << QByteArray("/LesKurs/");
    QTest::newRow("doubled separator kept as is")
        << QByteArray("/opt/course//videolectures") << QByteArray("/opt/course//Lessons/")
        << QByteArray("/opt/course//LesKurs/");
    QTest::newRow("blanks and Cyrillic")
        << QByteArray("/home/ученик/Мой курс/videolectures") << QByteArray("/home/ученик/Мой курс/Lessons/")
        << QByteArray("/home/ученик/Мой курс/LesKurs/");
    QTest::newRow("not UTF-8") << QByteArray("/tmp/\xff\xfe dir/v")
                               << QByteArray("/tmp/\xff\xfe dir/Lessons/")
                               << QByteArray("/tmp/\xff\xfe dir/LesKurs/");
}

void TestLessons::baseFolders()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, lessons);
    QFETCH(QByteArray, courseWork);

    const BaseFolders folders = BaseFolders::forExecutable(executable);
    QCOMPARE(folders.lessons, lessons);
    QCOMPARE(folders.courseWork, courseWork);
}

void TestLessons::ownExecutablePathIsThisProgram()
{
    const QByteArray path = ownExecutablePath();
    QVERIFY(path.startsWith('/'));
    // argv[0] names this program also where the loader started it; the
    // toolkit's application path then names the loader.
    QCOMPARE(
        path, QFile::encodeName(QFileInfo(QCoreApplication::arguments().constFirst()).canonicalFilePath()));
}

void TestLessons::ownExecutablePathThroughTheLoader()
{
    const QByteArray loader = programInterpreter();
    QVERIFY(!loader.isEmpty());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QFile::decodeName(loader),
        {QCoreApplication::applicationFilePath(), QStringLiteral("ownExecutablePathIsThisProgram")});
    QVERIFY(run.waitForFinished(-1));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
}

QTEST_GUILESS_MAIN(TestLessons)
#include "tst_lessons.moc"
