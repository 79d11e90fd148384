#include "ui/main_window/anim_title.h"

#include "ui/common/window_title.h"

#include <QEvent>
#include <QTextBoundaryFinder>
#include <QWidget>

namespace ui {

namespace {

// Characters as a reader sees them: a letter made of a surrogate pair or of a
// base and combining marks is never cut.
QList<qsizetype> characterEnds(const QString &s)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary())
        ends.append(end);
    return ends;
}

} // namespace

AnimTitle::AnimTitle(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimTitle::tick);
    target->installEventFilter(this);
}

QString AnimTitle::text() const
{
    return m_shown == 0 ? QString() : m_title.left(m_ends.at(m_shown - 1));
}

void AnimTitle::setTitle(const QString &title)
{
    m_title = title;
    m_ends = characterEnds(title);
    m_shown = 0;
    m_erasing = false;
}

void AnimTitle::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

void AnimTitle::tick()
{
    if (!m_erasing) {
        if (m_shown == m_ends.size())
            m_erasing = true;
        else
            ++m_shown;
    } else {
        if (m_shown == 0)
            m_erasing = false;
        else
            --m_shown;
    }
    setExactWindowTitle(m_target, text());
}

bool AnimTitle::eventFilter(QObject *watched, QEvent *event)
{
    // A native window made while the caption is empty starts out with the
    // application name as its title.
    if (watched == m_target && event->type() == QEvent::WinIdChange)
        restoreEmptyWindowTitle(m_target);
    return QObject::eventFilter(watched, event);
}

} // namespace ui
