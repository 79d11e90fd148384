#include "lessons/windows_program.h"
#include "tests/fixtures/pe_image.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using fixtures::peImage;

class TestWindowsProgram final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void recognisesPeHeaders_data();
    void recognisesPeHeaders();
    void onlyRegularFiles();
    void wineOnPath();

private:
    QTemporaryDir m_dir;
};

void TestWindowsProgram::recognisesPeHeaders_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("windows");

    QByteArray pointsElsewhere = peImage();
    pointsElsewhere.replace(0x80, 2, "NE");
    QByteArray lowOffset = peImage();
    qToLittleEndian<quint32>(0x20, lowOffset.data() + 0x3C);
    lowOffset.replace(0x20, 4, QByteArray("PE\0\0", 4));
    // The offset's fourth byte puts the header 16 MiB on, past the end; the
    // three bytes below it alone would point at a good one.
    QByteArray highByte = peImage();
    highByte[0x3F] = '\x01';

    QTest::newRow("32-bit") << peImage(0x80, 0x14C) << true;
    QTest::newRow("64-bit") << peImage(0x80, 0x8664) << true;
    QTest::newRow("header right after the DOS header") << peImage(0x40) << true;
    QTest::newRow("signature is the file's last bytes") << peImage().left(0x84) << true;
    QTest::newRow("MZ only") << QByteArray("MZ") << false;
    QTest::newRow("DOS program") << peImage(0).append(QByteArray(200, '\x90')) << false;
    QTest::newRow("offset below 64") << lowOffset << false;
    QTest::newRow("offset past the end") << peImage(0x80).left(0x60) << false;
    QTest::newRow("offset near 4 GiB") << peImage(0xFFFFFFF0u) << false;
    QTest::newRow("truncated signature") << peImage().left(0x82) << false;
    QTest::newRow("other signature") << pointsElsewhere << false;
    QTest::newRow("offset in four bytes") << highByte << false;
    QTest::newRow("lower-case mz") << QByteArray(peImage()).replace(0, 2, "mz") << false;
    QTest::newRow("M only") << QByteArray(peImage()).replace(0, 2, "Mz") << false;
    QTest::newRow("Z only") << QByteArray(peImage()).replace(0, 2, "mZ") << false;
    QTest::newRow("ELF") << QByteArray("\x7f"
                                       "ELF\x02\x01\x01")
                                .append(QByteArray(120, '\0'))
                         << false;
    QTest::newRow("script") << QByteArray("#!/bin/sh\necho MZ\n").append(QByteArray(100, ' ')) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestWindowsProgram::recognisesPeHeaders()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, windows);
    QFile file(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".exe")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // Without any permission bit: we only read it, as root or as its owner.
    QVERIFY(file.setPermissions(QFile::ReadOwner));
    QCOMPARE(lessons::isWindowsProgram(QFile::encodeName(file.fileName())), windows);
}

void TestWindowsProgram::onlyRegularFiles()
{
    const QByteArray dir = QFile::encodeName(m_dir.filePath(QStringLiteral("folder.exe")));
    QVERIFY(::mkdir(dir.constData(), 0755) == 0);
    QVERIFY(!lessons::isWindowsProgram(dir));
    // A FIFO must neither pass nor stall the check: nobody writes to it.
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.exe")));
    QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
    QVERIFY(!lessons::isWindowsProgram(fifo));
    QVERIFY(!lessons::isWindowsProgram(QFile::encodeName(m_dir.filePath(QStringLiteral("missing.exe")))));
}

void TestWindowsProgram::wineOnPath()
{
    const QByteArray saved = qgetenv("PATH");
    const QString root = m_dir.filePath(QStringLiteral("path"));
    for (const char *folder : {"/plain", "/noexec", "/dir", "/good", "/later"})
        QVERIFY(QDir().mkpath(root + QLatin1String(folder)));
    auto put = [&](const char *folder, QFile::Permissions permissions) {
        QFile wine(root + QLatin1String(folder) + QStringLiteral("/wine"));
        return wine.open(QIODevice::WriteOnly) && wine.setPermissions(permissions);
    };
    QVERIFY(put("/noexec", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/dir/wine")));
    QVERIFY(put("/good", QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(put("/later", QFile::ReadOwner | QFile::ExeOwner));
    // The current directory holds a wine too; a relative or empty entry must not reach it.
    const QString saveCwd = QDir::currentPath();
    QDir::setCurrent(root + QStringLiteral("/good"));

    const QByteArray r = QFile::encodeName(root);
    const QByteArray withWine
        = ":.:good:" + r + "/plain:" + r + "/noexec:" + r + "/dir:" + r + "/good:" + r + "/later";
    const QByteArray withoutWine = ":.:" + r + "/plain";
    qputenv("PATH", withWine);
    const QByteArray found = lessons::wineOnPath();
    qputenv("PATH", withoutWine);
    const QByteArray none = lessons::wineOnPath();

    QDir::setCurrent(saveCwd);
    qputenv("PATH", saved);
    QCOMPARE(found, r + "/good/wine");
    QCOMPARE(none, QByteArray());
}

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "tst_windows_program.moc"
