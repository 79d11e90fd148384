#include "lessons/case_lookup.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lessons {

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Equal when A-Z and a-z are taken as the same; all other bytes compare exactly.
bool equalIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

// The one entry of folder that equals name but for the case of ASCII letters;
// empty when there is none or more than one.
QByteArray onlyEntryLike(const QByteArray &folder, QByteArrayView name)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return {};
    QByteArray found;
    int matches = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView candidate(entry->d_name);
        if (equalIgnoringAsciiCase(candidate, name) && ++matches == 1)
            found = candidate.toByteArray();
    }
    ::closedir(dir);
    return matches == 1 ? found : QByteArray();
}

} // namespace

QByteArray findIgnoringCase(const QByteArray &folder, const QByteArray &relative)
{
    QByteArray path = folder;
    qsizetype start = 0;
    while (start <= relative.size()) {
        qsizetype end = relative.indexOf('/', start);
        if (end < 0)
            end = relative.size();
        const QByteArrayView name = QByteArrayView(relative).sliced(start, end - start);
        const QByteArray parent = path;
        path += name;
        struct stat st {};
        if (!name.isEmpty() && ::lstat(path.constData(), &st) != 0) {
            const QByteArray onDisk = onlyEntryLike(parent, name);
            if (onDisk.isEmpty())
                return {};
            path = QByteArray(parent).append(onDisk);
        }
        if (end < relative.size())
            path += '/';
        start = end + 1;
    }
    return path;
}

QByteArray onDisk(const QByteArray &path, const QByteArray &folder)
{
    // The exact path first, so that a course laid out as the table names it
    // costs no directory reads.
    if (::access(path.constData(), F_OK) == 0 || errno != ENOENT || folder.isEmpty()
        || !path.startsWith(folder))
        return path;
    const QByteArray found = findIgnoringCase(folder, path.sliced(folder.size()));
    return found.isEmpty() ? path : found;
}

} // namespace lessons
