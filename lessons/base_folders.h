#pragma once

#include <QByteArray>

namespace lessons {

// The executable's folder: everything up to and including the last '/'.
QByteArray executableFolder(const QByteArray &executablePath);

// The launcher's own path as the kernel reports it, as bytes, also when it was
// started as an argument of the dynamic loader.
QByteArray ownExecutablePath();

// The two folders beside the executable that hold the lesson programs,
// each ending with '/'.
struct BaseFolders {
    QByteArray lessons;
    QByteArray courseWork;

    static BaseFolders forExecutable(const QByteArray &executablePath);
};

} // namespace lessons
