#pragma once

#include "ui/common/paint_cache.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace ui {

// The empty strip along the top: a highlight line over a vertical gradient.
class Toolbar : public QWidget {
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaintCache<qint64> m_look; // keyed by the palette
};

// The colours the strip is drawn from.
struct ToolbarColors {
    QColor highlight; // the line along the top
    QColor top; // the gradient's first row
    QColor bottom; // the gradient's last row
};

ToolbarColors toolbarColors(const QPalette &palette);

// The colour lowered by `amount` in HSL lightness on a 0-255 scale, not below 0.
QColor darkenLightness(const QColor &color, int amount);

// The colour of the strip at vertical position y (a pixel centre, in logical
// pixels) for a strip `height` pixels high.
QColor toolbarColorAt(qreal y, int height, const ToolbarColors &colors);

// The whole strip, rendered in device pixels.
QImage renderToolbar(QSize size, qreal devicePixelRatio, const ToolbarColors &colors);

} // namespace ui
