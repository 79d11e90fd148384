#include "lessons/base_folders.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace lessons {

namespace {

QByteArray readLink(const char *path)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path, buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n < buffer.size()) {
            buffer.truncate(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file that holds this code, as the kernel names it: the launcher, also
// when the process's own executable is the dynamic loader. Neither argv[0]
// nor the path that the loader was given will do: the loader takes an
// argv[0] of the caller's choice, and its path may be relative to a current
// directory that has changed since.
QByteArray fileHoldingThisCode()
{
    const auto here = reinterpret_cast<unsigned long>(&fileHoldingThisCode);
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return {};
    QByteArray file;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, maps)) > 0) {
        // Each line begins with the mapping's range, "start-end" in hexadecimal.
        const char *end = line + length;
        unsigned long start = 0;
        unsigned long stop = 0;
        const auto first = std::from_chars(line, end, start, 16);
        if (first.ec != std::errc() || first.ptr == end || *first.ptr != '-')
            continue;
        if (std::from_chars(first.ptr + 1, end, stop, 16).ec != std::errc() || here < start || here >= stop)
            continue;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/map_files/%lx-%lx", start, stop);
        file = readLink(link);
        break;
    }
    std::free(line);
    std::fclose(maps);
    return file;
}

} // namespace

QByteArray executableFolder(const QByteArray &executablePath)
{
    return executablePath.left(executablePath.lastIndexOf('/') + 1);
}

QByteArray ownExecutablePath()
{
    // Not argv[0] and not the current directory: only the kernel knows for sure.
    // The kernel starts a program's loader for it, at a base of its own; a
    // launcher started as an argument of the loader (from a medium without
    // execute bits) has none, and the process's executable is the loader.
    if (::getauxval(AT_BASE) == 0) {
        // Read once: a look through the maps of a process with Qt loaded takes
        // some 0.25 ms, and the file that holds this code stays the same.
        static const QByteArray file = fileHoldingThisCode();
        if (!file.isEmpty())
            return file;
    }
    return readLink("/proc/self/exe");
}

BaseFolders BaseFolders::forExecutable(const QByteArray &executablePath)
{
    const QByteArray folder = executableFolder(executablePath);
    return {QByteArray(folder).append("Lessons/"), QByteArray(folder).append("LesKurs/")};
}

} // namespace lessons
