#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

namespace ui {

// The bar along the bottom edge: face colour inside a rounded outline.
class XPPanel : public QWidget {
    Q_OBJECT

public:
    explicit XPPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A 1-px rounded-rectangle outline over a whole area of `size`, as runs of
// pixels: columns 0 and width - 1, rows 0 and height - 1, each corner rounded
// by a circle `cornerDiameter` pixels across.
QList<QRect> roundedOutline(QSize size, int cornerDiameter);

} // namespace ui
