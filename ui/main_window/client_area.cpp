#include "ui/main_window/client_area.h"

#include "ui/common/system_colors.h"
#include "ui/main_window/background.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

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
            m_background->paint(painter, rect(), exposed, windowColor);
        else
            painter.fillRect(exposed, windowColor);
    }
}

void ClientArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    update();
}

void ClientArea::layoutBars()
{
    if (m_toolbar)
        m_toolbar->setGeometry(0, 0, width(), kToolbarHeight);
    if (m_bottomPanel)
        m_bottomPanel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
}

} // namespace ui
