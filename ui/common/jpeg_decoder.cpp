#include "ui/common/jpeg_decoder.h"

#include <QFile>
#include <QStringBuilder>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

namespace ui {

namespace {

// Checked against the header before anything in proportion to the picture is allocated.
constexpr JDIMENSION kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = std::uint64_t(64) << 20;
// A progressive file may repeat scans without end; each one walks the whole picture again.
constexpr int kMaxScans = 500;
constexpr JDIMENSION kRowsPerRead = 16;

// libjpeg-turbo writes Format_RGB32's byte order directly; the "A" variants
// guarantee 0xff in the unused byte, which QImage requires of RGB32.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leave(ErrorManager *err)
{
    std::longjmp(err->jump, 1);
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    leave(err);
}

// Warnings are not failures. A file cut short is padded by libjpeg and shows
// what arrived, the rest grey; corrupt entropy data is skipped the same way.
// Only errors libjpeg cannot get past end the decoding.
void ignoreMessage(j_common_ptr, int) { }
void ignoreOutput(j_common_ptr) { }

void limitScans(j_common_ptr cinfo)
{
    auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number <= kMaxScans)
        return;
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "JPEG file has more than %d scans", kMaxScans);
    leave(err);
}

// Adobe's programs write CMYK inverted (0 = full ink), and files with their
// marker are read that way by everyone else; plain CMYK is taken as written.
void cmykToRgb32(uchar *row, JDIMENSION width, bool inverted)
{
    auto *out = reinterpret_cast<QRgb *>(row);
    for (JDIMENSION i = 0; i < width; ++i) {
        const uchar *p = row + 4 * i;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[i] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Owns libjpeg's state so that it is destroyed on every way out, thrown or not.
class Decoder {
public:
    Decoder()
    {
        m_cinfo.err = jpeg_std_error(&m_err.pub);
        m_err.pub.error_exit = errorExit;
        m_err.pub.emit_message = ignoreMessage;
        m_err.pub.output_message = ignoreOutput;
        m_progress.progress_monitor = limitScans;
    }
    ~Decoder() { jpeg_destroy_decompress(&m_cinfo); }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // False with message() set when libjpeg gave up or the picture was refused.
    // Without bands, into one image (takeImage()); with them, a few rows at a time.
    bool decode(QByteArrayView data, const JpegBands *bands = nullptr);
    const char *message() const { return m_err.message; }
    QImage takeImage() { return std::move(m_image); }

private:
    bool refuse(const char *format, unsigned width, unsigned height);

    // Everything that outlives a longjmp is a member, not a local of decode():
    // no local is read after the jump, and none has a destructor to skip.
    jpeg_decompress_struct m_cinfo {};
    ErrorManager m_err {};
    jpeg_progress_mgr m_progress {};
    QImage m_image;
};

bool Decoder::refuse(const char *format, unsigned width, unsigned height)
{
    std::snprintf(m_err.message, sizeof m_err.message, format, width, height);
    return false;
}

bool Decoder::decode(QByteArrayView data, const JpegBands *bands)
{
    if (setjmp(m_err.jump))
        return false;

    jpeg_create_decompress(&m_cinfo);
    m_cinfo.progress = &m_progress;
    jpeg_mem_src(&m_cinfo, reinterpret_cast<const unsigned char *>(data.data()),
        static_cast<unsigned long>(data.size()));
    jpeg_read_header(&m_cinfo, TRUE);

    const JDIMENSION width = m_cinfo.image_width;
    const JDIMENSION height = m_cinfo.image_height;
    if (width > kMaxSide || height > kMaxSide || std::uint64_t(width) * height > kMaxPixels)
        return refuse("JPEG image too large: %u x %u pixels", width, height);

    const bool cmyk = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK;
    // Grey, YCbCr and RGB convert straight into the image; other colour spaces
    // are refused by libjpeg itself with its own message.
    m_cinfo.out_color_space = cmyk ? JCS_CMYK : kRgb32Space;

    // A band is reused for every few rows: the picture is never whole in memory.
    m_image = bands ? QImage(int(width), int(kRowsPerRead), QImage::Format_RGB32)
                    : QImage(int(width), int(height), QImage::Format_RGB32);
    if (m_image.isNull())
        return refuse("Not enough memory for a JPEG image of %u x %u pixels", width, height);
    if (bands && !bands->start(QSize(int(width), int(height))))
        return true;

    jpeg_start_decompress(&m_cinfo);
    Q_ASSERT(m_cinfo.output_width == width && m_cinfo.output_height == height);
    Q_ASSERT(m_cinfo.output_components == 4);

    uchar *const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    while (m_cinfo.output_scanline < height) {
        const JDIMENSION first = m_cinfo.output_scanline;
        const JDIMENSION count = std::min(kRowsPerRead, height - first);
        JSAMPROW rows[kRowsPerRead];
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + qsizetype(bands ? i : first + i) * stride;
        const JDIMENSION read = jpeg_read_scanlines(&m_cinfo, rows, count);
        if (read == 0)
            return refuse("JPEG decoder stopped at row %u of %u", first, height);
        if (cmyk) {
            for (JDIMENSION i = 0; i < read; ++i)
                cmykToRgb32(rows[i], width, m_cinfo.saw_Adobe_marker);
        }
        if (bands && !bands->rows(m_image, int(first), int(read))) {
            jpeg_abort_decompress(&m_cinfo);
            return true;
        }
    }
    jpeg_finish_decompress(&m_cinfo);
    return true;
}

} // namespace

QImage decodeJpeg(QByteArrayView data)
{
    Decoder decoder;
    if (!decoder.decode(data))
        throw JpegError(decoder.message());
    return decoder.takeImage();
}

void decodeJpegBands(QByteArrayView data, const JpegBands &bands)
{
    Decoder decoder;
    if (!decoder.decode(data, &bands))
        throw JpegError(decoder.message());
}

namespace {

// The file's bytes as long as the file is open: a compiled-in one is read where
// it lies, without a copy.
QByteArrayView fileData(QFile &file, QByteArray &copy)
{
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QString(file.fileName() % QStringLiteral(": ") % file.errorString()).toStdString());
    if (const uchar *data = file.map(0, file.size()))
        return QByteArrayView(data, file.size());
    copy = file.readAll();
    return copy;
}

} // namespace

QImage decodeJpegFile(const QString &path)
{
    QFile file(path);
    QByteArray copy;
    return decodeJpeg(fileData(file, copy));
}

void decodeJpegFileBands(const QString &path, const JpegBands &bands)
{
    QFile file(path);
    QByteArray copy;
    decodeJpegBands(fileData(file, copy), bands);
}

} // namespace ui
