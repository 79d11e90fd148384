#pragma once

#include <QWidget>

namespace ui {

class Background;

// The main window's client area: carries the controls and the background,
// and spans the scroll range when the window is smaller than the controls.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kToolbarHeight = 29;
    static constexpr int kPanelHeight = 33;
    // Right and bottom edge of the page control, plus the panel below it.
    static constexpr QSize kMinimumSize{257, 505 + kPanelHeight};

    explicit ClientArea(QWidget *parent = nullptr);

    void setBackground(Background *background) { m_background = background; }
    void setBars(QWidget *toolbar, QWidget *bottomPanel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutBars();

    Background *m_background = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_bottomPanel = nullptr;
};

} // namespace ui
