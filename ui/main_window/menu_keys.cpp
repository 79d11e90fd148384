#include "ui/main_window/menu_keys.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>

namespace ui {

MenuKeys::MenuKeys(QMenuBar *menuBar)
    : QObject(menuBar)
    , m_menuBar(menuBar)
{
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), menuBar, nullptr, nullptr, Qt::WindowShortcut);
    f10->setAutoRepeat(false);
    connect(f10, &QShortcut::activated, this, &MenuKeys::toggleKeyboardNavigation);
}

void MenuKeys::watch(QWidget *menu)
{
    menu->installEventFilter(this);
    for (QAction *action : menu->actions())
        strip(action);
}

bool MenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
        strip(static_cast<QActionEvent *>(event)->action());
    return QObject::eventFilter(watched, event);
}

void MenuKeys::strip(QAction *action)
{
    const QString caption = withoutMnemonics(action->text());
    if (caption != action->text())
        action->setText(caption);
}

// QMenuBar enters and leaves keyboard navigation when Alt is tapped alone,
// watching the window's key events, but has no F10 outside Windows. F10
// replays that tap in full, so both keys behave alike, Esc and the focus given
// back included.
void MenuKeys::toggleKeyboardNavigation()
{
    QWidget *window = m_menuBar->window();
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

QString withoutMnemonics(const QString &caption)
{
    QString result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            result += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            result += QStringLiteral("&&");
            ++i;
        }
    }
    return result;
}

} // namespace ui
