#pragma once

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

} // namespace ui
