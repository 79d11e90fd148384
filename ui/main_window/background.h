#pragma once

#include <QObject>
#include <QRect>

class QPainter;

namespace ui {

// Paints the photograph into a window's client area, scaled to fit against the
// right edge and centred vertically, and fills the rest with the window colour.
class Background : public QObject {
    Q_OBJECT

public:
    explicit Background(QObject *parent = nullptr);

    // area: the whole client area (the scroll range); exposed: what needs painting.
    void paint(QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor);
};

} // namespace ui
