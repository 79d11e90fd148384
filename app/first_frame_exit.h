#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

// Ends the loop once the window is exposed and its client area has been
// painted; the exit is queued, so it runs after the rest of that frame is
// painted and flushed. Only for timing a whole start from outside: the launcher
// and the benchmark floors install it when VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME=1,
// so both time the same thing.
class FirstFrameExit : public QObject {
public:
    FirstFrameExit(QWindow *window, QWidget *client)
        : QObject(window), m_window(window), m_client(client)
    {
        window->installEventFilter(this);
        client->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_exposed = true;
        } else if (watched == m_client && event->type() == QEvent::Paint && m_exposed && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

    // Installed when the variable is set to 1; the window must be shown.
    static void installIfAsked(QWidget *window, QWidget *client)
    {
        if (qgetenv("VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME") == "1")
            new FirstFrameExit(window->windowHandle(), client);
    }

private:
    QWindow *m_window;
    QWidget *m_client;
    bool m_exposed = false;
    bool m_done = false;
};
