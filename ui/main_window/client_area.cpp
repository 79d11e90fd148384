#include "ui/main_window/client_area.h"

#include "ui/common/system_colors.h"
#include "ui/main_window/background.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

ClientArea::BarPlaces ClientArea::barPlaces(const QRect &shown)
{
    return {QRect(shown.left(), shown.top(), shown.width(), kToolbarHeight),
        QRect(shown.left(), shown.bottom() + 1 - kPanelHeight, shown.width(), kPanelHeight)};
}

ClientArea::ClientArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ClientArea"));
    setMinimumSize(kMinimumSize);
    // Every pixel is painted by the background; skip Qt's own erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::setBars(QWidget *toolbar, QWidget *bottomPanel)
{
    m_toolbar = toolbar;
    m_bottomPanel = bottomPanel;
    layoutBars();
}

QRect ClientArea::shownRect() const
{
    const QWidget *viewport = parentWidget();
    if (!viewport)
        return rect();
    return QRect(-pos(), viewport->size()) & rect();
}

bool ClientArea::event(QEvent *event)
{
    // The viewport can shrink below our minimum size without moving or
    // resizing us; its resizes are watched for that.
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        layoutBars();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ClientArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layoutBars();
    return QWidget::eventFilter(watched, event);
}

void ClientArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor windowColor = sysColor(SysColor::BtnFace, palette());
    // One rectangle at a time: the controls on top cut the exposed region into
    // a few rectangles, and the toolkit copies through a clip of several on a
    // slower path, taking about 1.5 times as long as through a clip of one.
    for (const QRect &exposed : event->region()) {
        painter.setClipRect(exposed);
        if (m_background)
            m_background->paintBands(painter, rect(), exposed, windowColor);
        else
            painter.fillRect(exposed, windowColor);
    }
    if (!m_background)
        return;
    for (const QRect &exposed : event->region()) {
        painter.setClipRect(exposed);
        m_background->paintPicture(painter, rect(), exposed, windowColor);
    }
}

void ClientArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    update();
}

void ClientArea::moveEvent(QMoveEvent *event)
{
    // Scrolling moves us under the viewport.
    QWidget::moveEvent(event);
    layoutBars();
}

void ClientArea::layoutBars()
{
    const BarPlaces places = barPlaces(shownRect());
    if (m_toolbar)
        m_toolbar->setGeometry(places.toolbar);
    if (m_bottomPanel)
        m_bottomPanel->setGeometry(places.panel);
}

} // namespace ui
