#include "lessons/case_lookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCaseLookup final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void findsNamesInAnotherCase_data();
    void findsNamesInAnotherCase();
    void folderItselfIsNotFolded();

private:
    QTemporaryDir m_dir;
};

void TestCaseLookup::findsNamesInAnotherCase_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("found"); // empty: none, or not exactly one

    auto row = [](const char *tag, const QByteArrayList &files, const char *asked, const char *found) {
        QTest::newRow(tag) << files << QByteArray(asked) << QByteArray(found);
    };
    row("exact", {"Lessons/4/label.exe"}, "Lessons/4/label.exe", "Lessons/4/label.exe");
    row("every component upper case", {"LESSONS/4/LABEL.EXE"}, "Lessons/4/label.exe", "LESSONS/4/LABEL.EXE");
    row("base folder only", {"lessons/7/radio.exe"}, "Lessons/7/radio.exe", "lessons/7/radio.exe");
    row("file only, course work", {"LesKurs/BD_In_Tabl.EXE"}, "LesKurs/bd_in_tabl.exe",
        "LesKurs/BD_In_Tabl.EXE");
    row("exact name beside a case variant", {"Lessons/5/memo.exe", "Lessons/5/MEMO.EXE"},
        "Lessons/5/memo.exe", "Lessons/5/memo.exe");
    row("exact folder beside a case variant", {"Lessons/5/MEMO.EXE", "LESSONS/5/other.exe"},
        "Lessons/5/memo.exe", "Lessons/5/MEMO.EXE");
    row("two case variants", {"Lessons/5/Memo.exe", "Lessons/5/MEMO.EXE"}, "Lessons/5/memo.exe", "");
    row("two folder variants", {"LESSONS/1/kalk.exe", "lessons/1/kalk.exe"}, "Lessons/1/kalk.exe", "");
    row("no match", {"Lessons/1/calc.exe"}, "Lessons/1/kalk.exe", "");
    row("no folder", {"Lessons/2/radio.exe"}, "Lessons/7/radio.exe", "");
    row("Cyrillic case is not folded", {"LesKurs/УРОК.exe"}, "LesKurs/урок.exe", "");
    row("Cyrillic kept, ASCII folded", {"LESKURS/урок.EXE"}, "LesKurs/урок.exe", "LESKURS/урок.EXE");
    row("prefix is not a match", {"Lessons/1/kalk.exe.bak"}, "Lessons/1/KALK.EXE", "");
    row("A and Z, the letters' bounds", {"LesKurs/BD_STRUCT_SVIAZ.EXE"}, "LesKurs/bd_struct_sviaz.exe",
        "LesKurs/BD_STRUCT_SVIAZ.EXE");
    row("bytes beside the letters are not folded", {"LesKurs/@[.exe"}, "LesKurs/`{.exe", "");
}

void TestCaseLookup::findsNamesInAnotherCase()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, found);

    const QByteArray folder
        = QFile::encodeName(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()))) + '/';
    for (const QByteArray &file : files) {
        const QString path = QFile::decodeName(folder + file);
        QVERIFY(QDir().mkpath(path.section(u'/', 0, -2)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(lessons::findIgnoringCase(folder, asked), found.isEmpty() ? QByteArray() : folder + found);
}

void TestCaseLookup::folderItselfIsNotFolded()
{
    const QString course = m_dir.filePath(QStringLiteral("COURSE"));
    QVERIFY(QDir().mkpath(course + QStringLiteral("/Lessons/1")));
    QFile f(course + QStringLiteral("/Lessons/1/kalk.exe"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray asked = QFile::encodeName(m_dir.filePath(QStringLiteral("course/")));
    QCOMPARE(lessons::findIgnoringCase(asked, "Lessons/1/kalk.exe"), QByteArray());
}

QTEST_GUILESS_MAIN(TestCaseLookup)
#include "tst_case_lookup.moc"
