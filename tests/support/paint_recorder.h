#pragma once

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace support {

// Collects the paint events of a widget and of the children it has now: how
// many there were and the area they covered, in the window's coordinates.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    void clear()
    {
        painted = QRegion();
        events = 0;
    }

    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            painted += static_cast<QPaintEvent *>(event)->region().translated(
                widget->mapTo(widget->window(), QPoint()));
            ++events;
        }
        return false;
    }
};

// Delivers the repaints asked for so far: widgets post them to their window.
inline void flushRepaints()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace support
