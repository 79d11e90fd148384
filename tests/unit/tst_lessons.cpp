#include "lessons/base_folders.h"
#include "lessons/lesson_program.h"

#include <QTest>

using namespace lessons;

class TestLessons final : public QObject {
    Q_OBJECT

private slots:
    void programFile_data();
    void programFile();
    void baseFolders_data();
    void baseFolders();
    void ownExecutablePathIsThisProgram();
};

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
    QCOMPARE(path, QCoreApplication::applicationFilePath().toLocal8Bit());
}

QTEST_GUILESS_MAIN(TestLessons)
#include "tst_lessons.moc"
