#include "ui/main_window/xp_panel.h"

#include "ui/common/system_colors.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace ui {

namespace {

// Fixed look; the fill follows the desktop's button face.
constexpr QColor kBorderColor(215, 216, 184);
constexpr int kCornerDiameter = 10;

} // namespace

QList<QRect> roundedOutline(QSize size, int cornerDiameter)
{
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    if (right < 0 || bottom < 0)
        return {};

    // The top-left quarter of the corner circle: pixels whose centre lies
    // within half a pixel of it. Qt's aliased arcs are not symmetric, so the
    // corners are laid out here and mirrored.
    const int quarter = cornerDiameter / 2;
    const qreal radius = (cornerDiameter - 1) / 2.0;
    QList<QRect> outline;
    auto pixel = [&outline](int x, int y) { outline << QRect(x, y, 1, 1); };
    for (int y = 0; y < quarter; ++y) {
        for (int x = 0; x < quarter; ++x) {
            const qreal distance = std::hypot(radius - x, radius - y);
            if (std::abs(distance - radius) > 0.5)
                continue;
            pixel(x, y);
            pixel(right - x, y);
            pixel(x, bottom - y);
            pixel(right - x, bottom - y);
        }
    }
    const int edgeLength = right - 2 * quarter + 1;
    if (edgeLength > 0) {
        outline << QRect(quarter, 0, edgeLength, 1) << QRect(quarter, bottom, edgeLength, 1);
    }
    const int sideLength = bottom - 2 * quarter + 1;
    if (sideLength > 0) {
        outline << QRect(0, quarter, 1, sideLength) << QRect(right, quarter, 1, sideLength);
    }
    return outline;
}

XPPanel::XPPanel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void XPPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), sysColor(SysColor::BtnFace, palette()));
    // Filled 1-px rectangles rather than pen strokes stay on the pixel grid at
    // any device pixel ratio.
    for (const QRect &run : roundedOutline(size(), kCornerDiameter))
        painter.fillRect(run, kBorderColor);
}

} // namespace ui
