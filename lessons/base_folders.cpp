#include "lessons/base_folders.h"

#include <limits.h>
#include <unistd.h>

namespace lessons {

QByteArray executableFolder(const QByteArray &executablePath)
{
    return executablePath.left(executablePath.lastIndexOf('/') + 1);
}

QByteArray ownExecutablePath()
{
    // Not argv[0] and not the current directory: only the kernel knows for sure.
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n < buffer.size()) {
            buffer.truncate(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

BaseFolders BaseFolders::forExecutable(const QByteArray &executablePath)
{
    const QByteArray folder = executableFolder(executablePath);
    return {QByteArray(folder).append("Lessons/"), QByteArray(folder).append("LesKurs/")};
}

} // namespace lessons
