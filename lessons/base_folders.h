#pragma once

#include <QByteArray>

namespace lessons {

// The executable's folder: everything up to and including the last '/'.
QByteArray executableFolder(const QByteArray &executablePath);

// The running executable's own path as the kernel reports it, as bytes.
QByteArray ownExecutablePath();

// The two folders beside the executable that hold the lesson programs,
// each ending with '/'.
struct BaseFolders {
    QByteArray lessons;
    QByteArray courseWork;

    static BaseFolders forExecutable(const QByteArray &executablePath);
};

} // namespace lessons
