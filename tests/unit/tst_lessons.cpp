#include "lessons/base_folders.h"
#include "lessons/lesson_table.h"

#include <QTest>

using namespace lessons;

class TestLessons final : public QObject {
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void tableHasFifteenButtonsOnTwoPages();
    void handlersFindTheirPrograms();
    void baseFolders_data();
    void baseFolders();
    void ownExecutablePathIsThisProgram();
};

void TestLessons::table_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("handler");
    QTest::addColumn<bool>("courseWork");
    QTest::addColumn<QByteArray>("path");

    auto row = [](int page, const char16_t *caption, const char *button, const char *handler,
                   bool courseWork, const char *path) {
        QTest::addRow("%s", button) << page << QString::fromUtf16(caption) << QByteArray(button)
                                    << QByteArray(handler) << courseWork << QByteArray(path);
    };
    row(1, u"Урок 1", "XPButton1", "XPButton1Click", false, "1/kalk.exe");
    row(1, u"Урок 2", "XPButton8", "ur7Click", false, "7/radio.exe");
    row(1, u"Урок 3", "XPButton9", "ur9Click", false, "3/beg_str0.exe");
    row(1, u"Урок 4", "ur4", "ur10Click", false, "4/label.exe");
    row(1, u"Урок 5", "ur5", "ur11Click", false, "5/memo.exe");
    row(1, u"Урок 6", "XPButton12", "XPButton6Click", false, "6/menu.exe");
    row(1, u"Урок 7", "ur7", "ur7Click", false, "7/radio.exe");
    row(1, u"Урок 8", "XPButton2", "XPButton2Click", false, "8/list.exe");
    row(1, u"Урок 9", "XPButton3", "XPButton3Click", false, "9/combo.exe");
    row(1, u"Урок 10", "XPButton4", "XPButton4Click", false, "10/scroll.exe");
    row(1, u"Урок 11", "XPButton5", "XPButton5Click", false, "11/font.exe");
    row(1, u"Урок 12", "XPButton7", "XPButton7Click", false, "12/stringgrid.exe");
    row(2, u"Урок 1", "XPButton10", "XPButton10Click", true, "bd_in_tabl.exe");
    row(2, u"Урок 2", "XPButton11", "XPButton11Click", true, "bd_in_form.exe");
    row(2, u"Урок 3", "XPButton13", "XPButton13Click", true, "bd_struct_sviaz.exe");
}

void TestLessons::table()
{
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, handler);
    QFETCH(bool, courseWork);
    QFETCH(QByteArray, path);

    const LessonEntry *entry = findLesson(button.toStdString());
    QVERIFY(entry);
    QCOMPARE(entry->page, page);
    QCOMPARE(entry->caption.toString(), caption);
    QCOMPARE(QByteArray(entry->handler.data(), entry->handler.size()), handler);
    QCOMPARE(entry->base, courseWork ? BaseFolder::CourseWork : BaseFolder::Lessons);
    QCOMPARE(QByteArray(entry->programPath.data(), entry->programPath.size()), path);
}

void TestLessons::tableHasFifteenButtonsOnTwoPages()
{
    QCOMPARE(kLessonTable.size(), 15u);
    const auto onPage = [](int page) {
        return std::ranges::count(kLessonTable, page, &LessonEntry::page);
    };
    QCOMPARE(onPage(1), 12);
    QCOMPARE(onPage(2), 3);
    QVERIFY(!findLesson("XPButton6"));
}

void TestLessons::handlersFindTheirPrograms()
{
    // The one handler bound to two buttons opens lesson 7 for both; no folder 2 exists.
    QCOMPARE(findLessonByHandler("ur7Click")->programPath, "7/radio.exe");
    QCOMPARE(findLessonByHandler("ur10Click")->programPath, "4/label.exe");
    for (const LessonEntry &entry : kLessonTable)
        QVERIFY(!entry.programPath.starts_with("2/"));
    QVERIFY(!findLessonByHandler("FormCreate"));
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
    QTest::newRow("not UTF-8") << QByteArray("/tmp/\xff\xfe dir/v") << QByteArray("/tmp/\xff\xfe dir/Lessons/")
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
