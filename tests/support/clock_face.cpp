// Draws the clock's face as the launcher does, for the end-to-end tests' reader
// of the clock. Prints the face's size and its cells as JSON, and writes the
// face showing each given time, in the given locale, to OUTDIR/hhmmss.ppm.
// Usage: vl_clock_face OUTDIR LOCALE [hh:mm:ss...]
#include "ui/common/fonts.h"
#include "ui/main_window/clock.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vl_clock_face OUTDIR LOCALE [hh:mm:ss...]\n");
        return 2;
    }
    ui::installFontSubstitutions();
    ui::Clock clock;
    clock.setLocale(QLocale(args.at(2)));
    clock.resize(clock.sizeHint());

    QJsonArray cells;
    for (int i = 0; i < ui::Clock::kCells; ++i) {
        const QRect r = clock.cellRect(i);
        cells.append(QJsonArray {r.x(), r.y(), r.width(), r.height()});
    }
    const QJsonObject layout {{QStringLiteral("size"), QJsonArray {clock.width(), clock.height()}},
        {QStringLiteral("cells"), cells}};
    std::printf("%s\n", QJsonDocument(layout).toJson(QJsonDocument::Compact).constData());

    const QDir out(args.at(1));
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QTime time = QTime::fromString(args.at(i), QStringLiteral("hh:mm:ss"));
        if (!time.isValid()) {
            std::fprintf(stderr, "not a time: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        clock.setTimeSource([time] { return time; });
        clock.tick();
        const QString name = time.toString(QStringLiteral("hhmmss")) + QStringLiteral(".ppm");
        if (!clock.grab().toImage().convertToFormat(QImage::Format_RGB32).save(out.filePath(name), "PPM"))
            return 3;
    }
    return 0;
}
