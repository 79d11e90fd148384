#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace ui {

// Types a title into a window's caption one character at a time, erases it
// again, and repeats for as long as it lives.
class AnimTitle : public QObject {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 50;

    explicit AnimTitle(QWidget *target);

    void setTitle(const QString &title); // empties the text, starts typing
    QString title() const { return m_title; }
    QString text() const { return m_text; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_timer.isActive(); }

    // One step of the animation; the timer calls it every kDelayMs.
    void tick();

private:
    QWidget *m_target;
    QString m_title;
    QString m_text;
    bool m_erasing = false;
    QTimer m_timer;
};

} // namespace ui
