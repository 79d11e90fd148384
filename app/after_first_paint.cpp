#include "app/after_first_paint.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace app {

AfterFirstPaint::AfterFirstPaint(QWidget *widget, std::function<void()> then)
    : QObject(widget)
    , m_then(std::move(then))
{
    widget->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the paint is flushed to the screen only after its handler returns.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_then();
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace app
