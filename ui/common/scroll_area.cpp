#include "ui/common/scroll_area.h"

#include <QScrollBar>

namespace ui {

ScrollArea::Bars ScrollArea::barsNeeded(QSize room, QSize content, QSize barExtents)
{
    Bars bars;
    bars.vertical = room.height() < content.height();
    bars.horizontal = room.width() - (bars.vertical ? barExtents.width() : 0) < content.width();
    // A horizontal bar needed only now takes a vertical one along; a vertical
    // bar that comes only now found the horizontal one already there.
    bars.vertical = room.height() - (bars.horizontal ? barExtents.height() : 0) < content.height();
    return bars;
}

ScrollArea::ScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
}

void ScrollArea::resizeEvent(QResizeEvent *event)
{
    // Left to themselves, the bars show or hide in a queued call after their
    // ranges change: a frame painted in between, as the first frame of a window
    // that the window manager maximises, lays everything out without them.
    if (widget()) {
        const Bars bars = barsNeeded(contentsRect().size(), widget()->minimumSize(),
            QSize(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height()));
        setHorizontalScrollBarPolicy(bars.horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(bars.vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    QScrollArea::resizeEvent(event);
}

} // namespace ui
