#include "ui/main_window/anim_title.h"

#include <QWidget>

namespace ui {

namespace {

// Characters as a reader sees them: a letter made of a surrogate pair or of a
// base and combining marks is never cut.
qsizetype nextBoundary(const QString &s, qsizetype from)
{
    if (from >= s.size())
        return s.size();
    qsizetype i = from + ((s.at(from).isHighSurrogate() && from + 1 < s.size()) ? 2 : 1);
    while (i < s.size() && s.at(i).isMark())
        ++i;
    return i;
}

qsizetype previousBoundary(const QString &s, qsizetype to)
{
    qsizetype i = 0;
    qsizetype last = 0;
    while (i < to) {
        last = i;
        i = nextBoundary(s, i);
    }
    return last;
}

} // namespace

AnimTitle::AnimTitle(QWidget *target)
    : QObject(target), m_target(target)
{
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimTitle::tick);
}

void AnimTitle::setTitle(const QString &title)
{
    m_title = title;
    m_text.clear();
    m_erasing = false;
}

void AnimTitle::setEnabled(bool enabled)
{
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

void AnimTitle::tick()
{
    if (!m_erasing) {
        if (m_text.size() >= m_title.size())
            m_erasing = true;
        else
            m_text = m_title.left(nextBoundary(m_title, m_text.size()));
    } else {
        if (m_text.isEmpty())
            m_erasing = false;
        else
            m_text.truncate(previousBoundary(m_text, m_text.size()));
    }
    m_target->setWindowTitle(m_text);
}

} // namespace ui
