#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <sys/types.h>

namespace lessons {

class ProcessWatch;
class StartDisplay;
class WinePrestart;

// One lesson start, from the click until its program ends: it owns the
// program's process, its startup ID, the watch for its first window and its
// end, and deletes itself when the program has ended. It shows (the busy
// pointer, the desktop's startup notification) from the click until the
// program's first window, its end, or the time bound after its spawn. A
// Windows program starts through Wine once Wine's settings folder is ready,
// waiting for it to be made first; a Wine start that ends with a failure
// before a window of the lesson appeared is told in the error box.
class LessonStart : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeBound {15000};

    struct Setup {
        // Below this folder names are found whatever their case, and Wine
        // children find the locale it carries; ends with '/'.
        QByteArray launcherFolder;
        std::chrono::milliseconds timeBound = kTimeBound;
        // Opens the desktop that starts are announced on and whose windows
        // they watch; null from it: none, and the time bound stands in for
        // the first window.
        std::function<StartDisplay *(QObject *parent)> openDisplay;

        // The launcher's own: its folder and the X display that DISPLAY names.
        static Setup ofThisProcess();
    };

    // display: where the start is announced and its window looked for, or
    // null; wine: the launcher's Wine settings folder and background start,
    // never null. Both outlive the start.
    LessonStart(const QByteArray &program, const Setup &setup, StartDisplay *display, WinePrestart *wine,
        QObject *parent = nullptr);
    ~LessonStart() override;

    // Announces the start and spawns the program, or waits for Wine's settings
    // folder. Throws LaunchError when the program cannot start at all.
    void begin();

    const QByteArray &id() const { return m_id; }
    // The program's process; -1 while it waits for Wine's settings folder.
    pid_t pid() const { return m_pid; }
    bool showing() const { return m_showing; }

signals:
    // Once, when the start no longer shows.
    void shown();

private:
    void startWine();
    void spawned(pid_t pid);
    void folderSettled(int status);
    void windowMapped(pid_t pid);
    void removed(const QByteArray &id, pid_t sender);
    void endShowing(bool byProgram);
    void processEnded(int status);
    void fail(const QString &message);
    QByteArrayList environment() const;

    QByteArray m_program;
    QByteArray m_path;
    QByteArray m_wine;
    Setup m_setup;
    WinePrestart *m_prestart;
    StartDisplay *m_display = nullptr;
    ProcessWatch *m_process = nullptr;
    QTimer m_bound;
    QByteArray m_id;
    pid_t m_pid = -1;
    bool m_showing = true;
    bool m_windowSeen = false;
};

} // namespace lessons
