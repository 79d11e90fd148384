#pragma once

#include "ui/main_window/clock.h"

#include <QRect>
#include <QWidget>

namespace ui {

class Background;

// The main window's client area: carries the controls and the background,
// and spans the scroll range when the window is smaller than the controls.
// The toolbar strip and the bottom panel keep to the edges of the part on
// screen; the rest scrolls.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kToolbarHeight = 29;
    // The clock at the panel's left fills its height.
    static constexpr int kPanelHeight = Clock::kBoxSize.height();
    static constexpr QRect kPageControlRect {12, 32, 245, 473};
    // Right and bottom edge of the page control, plus the panel's height, so
    // that scrolling to the end brings the page control clear of the panel.
    static constexpr QSize kMinimumSize {kPageControlRect.x() + kPageControlRect.width(),
        kPageControlRect.y() + kPageControlRect.height() + kPanelHeight};

    // Where the two bars go when `shown` is the part of the client area on screen.
    struct BarPlaces {
        QRect toolbar;
        QRect panel;
    };
    static BarPlaces barPlaces(const QRect &shown);

    explicit ClientArea(QWidget *parent = nullptr);

    void setBackground(Background *background) { m_background = background; }
    void setBars(QWidget *toolbar, QWidget *bottomPanel);

    // The part of the client area that the scroll area's viewport shows.
    QRect shownRect() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void layoutBars();

    Background *m_background = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_bottomPanel = nullptr;
};

} // namespace ui
