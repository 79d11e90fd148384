#pragma once

#include <QByteArrayView>
#include <QImage>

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

// Decodes the JPEG file at path, a compiled-in one too. Throws JpegError, or
// std::runtime_error with the path and the system's text when it cannot be read.
QImage decodeJpegFile(const QString &path);

} // namespace ui
