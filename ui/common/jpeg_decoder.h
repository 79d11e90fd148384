#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <functional>
#include <stdexcept>

namespace ui {

// A picture that libjpeg could not decode; what() is libjpeg's own message.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a whole JPEG file in memory into a QImage::Format_RGB32 image.
// Throws JpegError; never exits, never allocates for absurd dimensions.
QImage decodeJpeg(QByteArrayView data);

// What a decoding a few rows at a time hands its rows to. Either call may
// return false to end the decoding there.
struct JpegBands {
    // The picture's size, once its header is read.
    std::function<bool(QSize size)> start;
    // Rows first to first + count - 1 of the picture, as the first count rows
    // of band (Format_RGB32), which is reused for the next rows.
    std::function<bool(const QImage &band, int first, int count)> rows;
};

// Decodes as decodeJpeg() does, the same pixels, but hands them over a band of
// rows at a time and never holds the whole picture. Throws JpegError, after
// the bands that came before the failure.
void decodeJpegBands(QByteArrayView data, const JpegBands &bands);

// Decodes the JPEG file at path, a compiled-in one too. Throws JpegError, or
// std::runtime_error with the path and the system's text when it cannot be read.
QImage decodeJpegFile(const QString &path);
// The same, a band at a time.
void decodeJpegFileBands(const QString &path, const JpegBands &bands);

} // namespace ui
