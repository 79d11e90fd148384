// The toolkit's floor for the main window: one maximised top-level widget and
// nothing else. With --timers it also carries the same two timers as the
// launcher: a new caption every 50 ms and a clock-sized area redrawn every 450 ms.
// VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME=1 ends it after its first frame.

#include "app/first_frame_exit.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

constexpr int kTitleMs = 50;
constexpr int kClockMs = 450;
constexpr QSize kClockSize(241, 33);
// As long as the launcher's animated caption.
const QString kTitle
    = QStringLiteral("A CAPTION TYPED OUT ONE CHARACTER AT A TIME, THEN ERASED, AS OURS IS!");

// The least a clock can do: fill its box and draw the time.
class ClockArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Button));
        painter.drawText(rect(), Qt::AlignCenter, QTime::currentTime().toString(u"hh:mm:ss"));
    }
};

class FloorWindow : public QWidget {
public:
    explicit FloorWindow(bool timers)
    {
        if (!timers)
            return;
        m_clock = new ClockArea(this);
        m_clock->resize(kClockSize);
        connect(&m_clockTimer, &QTimer::timeout, m_clock, qOverload<>(&QWidget::update));
        m_clockTimer.start(kClockMs);
        connect(&m_titleTimer, &QTimer::timeout, this, [this] {
            m_shown = (m_shown + 1) % (2 * kTitle.size());
            const qsizetype n = m_shown < kTitle.size() ? m_shown + 1 : 2 * kTitle.size() - m_shown;
            setWindowTitle(kTitle.left(n));
        });
        m_titleTimer.start(kTitleMs);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (m_clock)
            m_clock->move(0, height() - kClockSize.height());
    }

private:
    ClockArea *m_clock = nullptr;
    QTimer m_clockTimer;
    QTimer m_titleTimer;
    qsizetype m_shown = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    app::FirstFrameExit::mark("main");
    QApplication application(argc, argv);
    app::FirstFrameExit::mark("application");
    const bool timers = argc > 1 && std::strcmp(argv[1], "--timers") == 0;
    FloorWindow window(timers);
    window.setWindowTitle(kTitle);
    app::FirstFrameExit::mark("windows");
    window.showMaximized();
    app::FirstFrameExit::installIfAsked(&window, &window);
    return application.exec();
}
