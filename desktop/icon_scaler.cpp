// Scales the program icon to one size of the icon theme: every pixel takes the
// colour of the source pixel under its centre, so the 16-colour drawing stays
// crisp at every size instead of being smoothed.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

namespace {

int sourceIndex(int target, int targetSize, int sourceSize)
{
    return (2 * target + 1) * sourceSize / (2 * targetSize);
}

QImage scaledNearest(const QImage &original, int size)
{
    const bool indexed = original.format() == QImage::Format_Indexed8;
    const QImage source = indexed ? original : original.convertToFormat(QImage::Format_ARGB32);
    QImage result(size, size, source.format());
    result.setColorTable(source.colorTable());
    for (int y = 0; y < size; ++y) {
        const int sy = sourceIndex(y, size, source.height());
        for (int x = 0; x < size; ++x) {
            const int sx = sourceIndex(x, size, source.width());
            if (indexed)
                result.setPixel(x, y, uint(source.pixelIndex(sx, sy)));
            else
                result.setPixel(x, y, source.pixel(sx, sy));
        }
    }
    return result;
}

int fail(const char *what, const char *path)
{
    std::fprintf(stderr, "icon_scaler: %s: %s\n", what, path);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_scaler SOURCE.png SIZE TARGET.png\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull())
        return fail("cannot read", argv[1]);
    bool ok = false;
    const int size = QByteArray(argv[2]).toInt(&ok);
    if (!ok || size <= 0)
        return fail("not a size", argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(QFileInfo(target).path()) || !scaledNearest(source, size).save(target, "PNG"))
        return fail("cannot write", argv[3]);
    return 0;
}
