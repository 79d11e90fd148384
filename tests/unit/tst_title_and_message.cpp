#include "app/title_and_message.h"

#include <QTest>

class TestTitleAndMessage final : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void errorBoxText_data();
    void errorBoxText();
};

void TestTitleAndMessage::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("upper case") << QStringLiteral("/c/KURS.EXE") << QStringLiteral("Kurs");
    QTest::newRow("mixed") << QStringLiteral("Project1.exe") << QStringLiteral("Project1");
    QTest::newRow("first dot") << QStringLiteral("/x/my.launcher.bin") << QStringLiteral("my");
    QTest::newRow("no dot") << QStringLiteral("/usr/bin/videolectures")
                            << QStringLiteral("Videolectures").toLower();
    QTest::newRow("first letter kept")
        << QStringLiteral("/a/VideoLectures") << QStringLiteral("Videolectures");
    QTest::newRow("Cyrillic") << QStringLiteral("/a/КУРС") << QStringLiteral("Курс");
    QTest::newRow("dot in folder only") << QStringLiteral("/a.b/Run") << QStringLiteral("Run");
    QTest::newRow("leading dot") << QStringLiteral("/a/.hidden") << QString();
}

void TestTitleAndMessage::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(app::applicationTitle(path), title);
}

void TestTitleAndMessage::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter") << QStringLiteral("No such file or directory")
                            << QStringLiteral("No such file or directory.");
    QTest::newRow("Cyrillic") << QStringLiteral("Нет такого файла или каталога")
                              << QStringLiteral("Нет такого файла или каталога.");
    QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("comma below dot") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("dash below dot") << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("slash above dot") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("digit") << QStringLiteral("code 2") << QStringLiteral("code 2.");
    QTest::newRow("blank") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("second line") << QStringLiteral("Exec format error\nУстановите wine.")
                                 << QStringLiteral("Exec format error.\nУстановите wine.");
    QTest::newRow("second line, first ends in a dot")
        << QStringLiteral("Done.\nsecond") << QStringLiteral("Done.\nsecond");
    QTest::newRow("second line without a dot") << QStringLiteral("a,\nb") << QStringLiteral("a,\nb");
}

void TestTitleAndMessage::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(app::errorBoxText(message), text);
}

QTEST_GUILESS_MAIN(TestTitleAndMessage)
#include "tst_title_and_message.moc"
