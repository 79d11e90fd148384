#pragma once

#include <QWidget>

namespace ui {

// The empty strip along the top: a highlight line over a vertical gradient.
class Toolbar : public QWidget {
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
