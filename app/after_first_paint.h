#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace app {

// Calls a function once, after the first paint of a widget has been flushed,
// and then goes; a child of the widget, so it goes with it too.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> then);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_then;
};

} // namespace app
