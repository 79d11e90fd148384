// Decoding the two photographs: our decoder against libjpeg-turbo used bare,
// both from the same bytes into 32-bit pixels, the size checked every time.

#include "bench/paired.h"
#include "resources/resource_paths.h"
#include "ui/common/jpeg_decoder.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

struct Photo {
    QStringView resource;
    QSize size;
};

const Photo kBackground {resources::kBackgroundPhoto, {1024, 768}};
const Photo kAbout {resources::kAboutPhoto, {1058, 883}};

QByteArray readResource(QStringView path)
{
    QFile file(path.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool decodeOurs(const QByteArray &data, QSize expected)
{
    const QImage image = ui::decodeJpeg(data);
    benchmark::DoNotOptimize(image.constBits());
    return image.size() == expected;
}

// The least a program can do with libjpeg-turbo: read all rows straight into a
// freshly allocated 32-bit buffer, as many rows per call as it will take.
bool decodeRaw(const QByteArray &data, QSize expected)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
        static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const std::size_t stride = std::size_t(width) * 4;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * height]);
    std::vector<JSAMPROW> rows(height);
    for (JDIMENSION y = 0; y < height; ++y)
        rows[y] = pixels.get() + y * stride;
    while (cinfo.output_scanline < height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
    return QSize(int(width), int(height)) == expected;
}

void decode(benchmark::State &state, const Photo &photo)
{
    const QByteArray data = readResource(photo.resource);
    auto timed = [&](bool (*decoder)(const QByteArray &, QSize)) {
        return [&state, &data, &photo, decoder] {
            bool ok = false;
            const double s = Paired::seconds([&] { ok = decoder(data, photo.size); });
            if (!ok)
                state.SkipWithError("wrong size");
            return s;
        };
    };
    Paired::run(state, timed(decodeOurs), timed(decodeRaw));
}

BENCHMARK_CAPTURE(decode, background, kBackground)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, about, kAbout)->MinTime(1.0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
