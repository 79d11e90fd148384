#include "lessons/windows_program.h"

#include "lessons/case_lookup.h"

#include <QByteArrayList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lessons {

namespace {

// The DOS header, which holds the PE header's offset at 0x3C, is 64 bytes long.
constexpr off_t kDosHeaderSize = 64;
constexpr off_t kPeOffsetField = 0x3C;
constexpr char kPeSignature[4] = {'P', 'E', '\0', '\0'};

bool readAt(int fd, off_t offset, unsigned char *into, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The offset of the PE signature, or -1 when the file is no Windows program.
off_t peHeader(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kDosHeaderSize)
        return -1;
    unsigned char dos[kDosHeaderSize];
    if (!readAt(fd, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return -1;
    const unsigned char *field = dos + kPeOffsetField;
    const off_t pe = off_t(field[0]) | off_t(field[1]) << 8 | off_t(field[2]) << 16 | off_t(field[3]) << 24;
    if (pe < kDosHeaderSize || pe + off_t(sizeof kPeSignature) > st.st_size)
        return -1;
    unsigned char signature[sizeof kPeSignature];
    if (!readAt(fd, pe, signature, sizeof signature)
        || std::memcmp(signature, kPeSignature, sizeof signature) != 0)
        return -1;
    return pe;
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

} // namespace

int windowsMachine(const QByteArray &path)
{
    // Non-blocking, so that a FIFO in the lesson's place cannot stall the launch.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int machine = -1;
    const off_t pe = peHeader(fd);
    if (pe >= 0) {
        unsigned char field[2];
        machine
            = readAt(fd, pe + off_t(sizeof kPeSignature), field, sizeof field) ? field[0] | field[1] << 8 : 0;
    }
    ::close(fd);
    return machine;
}

bool isWindowsProgram(const QByteArray &path)
{
    return windowsMachine(path) >= 0;
}

bool courseNeedsWine(const QByteArrayList &programs, const QByteArray &launcherFolder, const QByteArray &wine)
{
    return std::any_of(programs.cbegin(), programs.cend(), [&](const QByteArray &program) {
        const int machine = windowsMachine(onDisk(program, launcherFolder));
        return machine >= 0 && (machine != kMachineI386 || wine32Part(wine) != Wine32::Missing);
    });
}

Wine32 wine32Part(const QByteArray &wine)
{
    if (!wine.endsWith("/bin/wine"))
        return Wine32::Unknown;
    const QByteArray loaders = wine.chopped(int(sizeof "bin/wine") - 1) + "lib/wine/";
    if (isExecutableFile(loaders + "wine"))
        return Wine32::Present;
    return isExecutableFile(loaders + "wine64") ? Wine32::Missing : Wine32::Unknown;
}

QByteArray wineOnPath()
{
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray &folder : path.split(':')) {
        // An empty or relative entry would find a "wine" by the current directory.
        if (!folder.startsWith('/'))
            continue;
        const QByteArray candidate = QByteArray(folder).append("/wine");
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace lessons
