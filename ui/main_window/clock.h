#pragma once

#include <QWidget>

namespace ui {

// The time of day, hh:mm:ss, in a bevelled box.
class Clock : public QWidget {
    Q_OBJECT

public:
    explicit Clock(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
