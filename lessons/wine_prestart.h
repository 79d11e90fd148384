#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>

#include <sys/types.h>

namespace lessons {

// Brings Wine's server and services up in the background for a course of
// Windows lessons, so that the first lesson started finds them running instead
// of waiting seconds for them. A holder, Wine's command interpreter reading
// from a pipe that only this object writes to, keeps them up: it ends when the
// launcher ends, and Wine's server after it, unless lessons still use it.
class WinePrestart : public QObject {
    Q_OBJECT

public:
    explicit WinePrestart(QObject *parent = nullptr);
    ~WinePrestart() override;

    // Whether one of the program files, found as the launcher finds them, is a
    // Windows program, wine is on PATH and Wine's settings folder is set up for
    // it. Without that folder Wine would first make it, in a window of its own.
    static bool wanted(const QByteArrayList &programs, const QByteArray &caseFoldFolder);

    // Starts a child that brings Wine's server up at the usual priority and
    // then becomes the holder, at the lowest, which boots the services. Once
    // only; the child is reaped.
    void start();

    pid_t holderPid() const { return m_holder; }

signals:
    // The child that becomes the holder is running, or could not be started (pid -1).
    void holderStarted(pid_t pid);

private:
    pid_t m_holder = -1;
    int m_holderInput = -1;
    bool m_started = false;
};

// The settings folder that Wine uses: WINEPREFIX, or ~/.wine; empty when neither is set.
QByteArray winePrefix();

// Whether Wine would start a program in prefix without first setting the folder
// up or updating it, which it does in a window of its own. wineInf: Wine's
// wine.inf, whose time the folder records when set up; unchecked when empty.
bool winePrefixReady(const QByteArray &prefix, const QByteArray &wineInf);

} // namespace lessons
