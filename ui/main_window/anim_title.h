#pragma once

#include <QList>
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
    QString text() const;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_timer.isActive(); }

    // One step of the animation; the timer calls it every kDelayMs.
    void tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
    QString m_title;
    QList<qsizetype> m_ends; // where each character of the title ends
    qsizetype m_shown = 0; // characters in the current text
    bool m_erasing = false;
    QTimer m_timer;
};

} // namespace ui
