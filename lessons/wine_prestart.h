#pragma once

#include <QByteArray>
#include <QObject>

#include <sys/types.h>

namespace lessons {

// Wine's settings folder and its background start for a course of Windows
// lessons. A folder that is missing, half made or set up for another Wine is
// made unseen: without a display, at the lowest CPU and I/O priority, and its
// Wine server gone before anything else uses it. Then Wine's server and
// services come up, so that the first lesson finds them running instead of
// waiting seconds for them. A holder, Wine's command interpreter reading from
// a pipe that only this object writes to, keeps them up: it ends when the
// launcher ends, and Wine's server after it, unless lessons still use it.
class WinePrestart : public QObject {
    Q_OBJECT

public:
    // launcherFolder: where the course carries its Russian locale.
    explicit WinePrestart(const QByteArray &launcherFolder, QObject *parent = nullptr);
    ~WinePrestart() override;

    // Whether Wine would start a program without first setting its folder up,
    // and the folder is not being made.
    bool folderReady() const;
    // Makes the settings folder unless that is under way already; ends with
    // folderSettled, and when it succeeds the background start follows.
    void makeFolder();
    // The background start, once: the folder made first when it is not ready.
    void start();

signals:
    // The folder is made (status 0) or could not be (Wine's status as waitpid gives it).
    void folderSettled(int status);
    // The child that becomes the holder is running, or could not be started (pid -1).
    void holderStarted(pid_t pid);

private:
    void folderMade(int status);
    void serverGone(int status);
    void settle(int status);
    void startHolder();

    QByteArray m_launcherFolder;
    QByteArray m_prefix;
    int m_holderInput = -1;
    bool m_making = false;
    bool m_holderTried = false;
};

// The settings folder that Wine uses: WINEPREFIX, or ~/.wine; empty when neither is set.
QByteArray winePrefix();

// Whether Wine would start a program in prefix without first setting the folder
// up or updating it, which it does in a window of its own, and the launcher
// did not leave it half made. wineInf: Wine's wine.inf, whose time the folder
// records when set up; unchecked when empty.
bool winePrefixReady(const QByteArray &prefix, const QByteArray &wineInf);

} // namespace lessons
