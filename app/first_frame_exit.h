#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace app {

// Ends the loop once the window is exposed and its client area has been
// painted; the exit is queued, so it runs after the rest of that frame is
// painted and flushed. Only for timing a whole start from outside: the launcher
// and the benchmark floors install it when VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME=1,
// so both time the same thing. Before the exit it prints the wall-clock time of
// each stage of the start to stdout, one "stage seconds" line each, and the CPU
// time of all the process's threads up to the first frame as "cpu seconds":
// the figure a busy machine sways least.
class FirstFrameExit : public QObject {
public:
    FirstFrameExit(QWindow *window, QWidget *client)
        : QObject(window)
        , m_window(window)
        , m_client(client)
    {
        window->installEventFilter(this);
        client->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            if (!m_exposed)
                mark("exposed");
            m_exposed = true;
        } else if (watched == m_client && event->type() == QEvent::Paint && m_exposed && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    mark("frame");
                    rusage usage {};
                    ::getrusage(RUSAGE_SELF, &usage);
                    printMarks();
                    std::printf("cpu %ld.%06ld\n",
                        static_cast<long>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000000,
                        static_cast<long>((usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) % 1000000));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    static bool asked()
    {
        // Read before the application object exists, so not through qgetenv's locks.
        static const bool on = [] {
            const char *value = std::getenv("VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME");
            return value && std::strcmp(value, "1") == 0;
        }();
        return on;
    }

    // Installed when the variable is set to 1; the window must be shown.
    static void installIfAsked(QWidget *window, QWidget *client)
    {
        if (asked()) {
            mark("shown");
            new FirstFrameExit(window->windowHandle(), client);
        }
    }

    // Notes when a stage of the start ends; nothing unless asked.
    static void mark(const char *stage)
    {
        if (!asked())
            return;
        Marks &m = marks();
        if (m.count == m.stages.size())
            return;
        m.stages[m.count] = stage;
        clock_gettime(CLOCK_REALTIME, &m.times[m.count]);
        ++m.count;
    }

private:
    struct Marks {
        std::array<const char *, 16> stages {};
        std::array<timespec, 16> times {};
        std::size_t count = 0;
    };

    static Marks &marks()
    {
        static Marks m;
        return m;
    }

    static void printMarks()
    {
        const Marks &m = marks();
        for (std::size_t i = 0; i < m.count; ++i)
            std::printf("%s %lld.%09ld\n", m.stages[i], static_cast<long long>(m.times[i].tv_sec),
                m.times[i].tv_nsec);
        std::fflush(stdout);
    }

    QWindow *m_window;
    QWidget *m_client;
    bool m_exposed = false;
    bool m_done = false;
};

} // namespace app
