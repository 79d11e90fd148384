#pragma once

// Lesson programs on disk for the launcher's tests, and what the recorder
// (recorder.c) logs of how it was started.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

// One line of the recorder's log, split into its key=value fields.
using Record = QHash<QByteArray, QByteArray>;

inline QList<Record> readRecords(const QString &log)
{
    QFile file(log);
    QList<Record> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        Record r;
        for (const QByteArray &field : line.split('\t')) {
            const qsizetype eq = field.indexOf('=');
            r.insert(field.left(eq), field.mid(eq + 1));
        }
        records.append(r);
    }
    return records;
}

// Paths are bytes here, as the launcher sees them; QFile would need valid text.
inline bool writeFile(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && ok && ::chmod(path.constData(), mode) == 0;
}

inline bool copyExecutable(const QByteArray &from, const QByteArray &to)
{
    QFile source(QString::fromLocal8Bit(from));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeFile(to, source.readAll(), 0755);
}

// What every started lesson gets, whatever started it: a session of its own,
// no blocked or ignored signals, descriptors 0-2 only, our working directory.
inline void verifyCleanStart(const Record &r)
{
    QCOMPARE(r.value("sid"), r.value("pid"));
    QCOMPARE(r.value("blocked"), QByteArray());
    QCOMPARE(r.value("ignored"), QByteArray());
    QCOMPARE(r.value("fds"), QByteArray("0,1,2"));
    QCOMPARE(QByteArray::fromHex(r.value("cwd")), QDir::currentPath().toLocal8Bit());
}

// What a child must not inherit from us, for as long as it lives: a descriptor
// open without close-on-exec, a blocked signal and an ignored one.
class UntidyParent {
public:
    UntidyParent()
        : m_leaked(::open("/dev/null", O_RDONLY))
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, &m_oldMask);
        m_oldPipe = std::signal(SIGPIPE, SIG_IGN);
    }
    ~UntidyParent()
    {
        std::signal(SIGPIPE, m_oldPipe);
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
        ::close(m_leaked);
    }
    UntidyParent(const UntidyParent &) = delete;
    UntidyParent &operator=(const UntidyParent &) = delete;

    int leaked() const { return m_leaked; }

private:
    int m_leaked;
    sigset_t m_oldMask;
    void (*m_oldPipe)(int);
};

inline bool mkdirs(const QByteArray &path)
{
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path.at(i) == '/') {
            if (::mkdir(path.left(i).constData(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace support
