#include "ui/main_window/accessibility.h"

#include "ui/common/accessible_class.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/page_control.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ui {

namespace {

// The page control is a list of page tabs; each tab holds its page's buttons,
// as in the notebooks of other toolkits.
class PageControlAccessible : public QAccessibleWidget {
public:
    explicit PageControlAccessible(PageControl *control)
        : QAccessibleWidget(control, QAccessible::PageTabList)
    {
        m_connection = QObject::connect(control, &PageControl::activePageChanged, control, [control] {
            QAccessible::State selection;
            selection.selected = true;
            for (int i = 0; i < control->count(); ++i) {
                QAccessibleStateChangeEvent event(control->page(i), selection);
                QAccessible::updateAccessibility(&event);
            }
        });
    }

    ~PageControlAccessible() override { QObject::disconnect(m_connection); }

    PageControl *control() const { return static_cast<PageControl *>(widget()); }

    int childCount() const override { return control()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= control()->count())
            return nullptr;
        return QAccessible::queryAccessibleInterface(control()->page(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        for (int i = 0; i < control()->count(); ++i) {
            if (control()->page(i) == child->object())
                return i;
        }
        return -1;
    }

    // A point on a tab is that tab; a point on the page area belongs to the page shown.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint pos = control()->mapFromGlobal(QPoint(x, y));
        const int tab = control()->tabAt(pos);
        if (tab >= 0)
            return child(tab);
        if (control()->pageArea().contains(pos))
            return child(control()->activePageIndex());
        return nullptr;
    }

private:
    QMetaObject::Connection m_connection;
};

// A page seen as its tab: named by the caption, selected while its page is shown.
class TabSheetAccessible : public QAccessibleWidget {
public:
    explicit TabSheetAccessible(TabSheet *page)
        : QAccessibleWidget(page, QAccessible::PageTab)
    {
    }

    TabSheet *page() const { return static_cast<TabSheet *>(widget()); }
    PageControl *control() const { return qobject_cast<PageControl *>(page()->parentWidget()); }
    int index() const
    {
        const PageControl *c = control();
        for (int i = 0; c && i < c->count(); ++i) {
            if (c->page(i) == page())
                return i;
        }
        return -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && page()->accessibleName().isEmpty())
            return page()->caption();
        return QAccessibleWidget::text(t);
    }

    // The tab stays on screen while its page is hidden.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const PageControl *c = control();
        if (!c)
            return s;
        const bool selected = index() == c->activePageIndex();
        s.invisible = !c->isVisible();
        s.offscreen = s.invisible;
        s.selectable = true;
        s.selected = selected;
        s.focusable = c->focusPolicy() != Qt::NoFocus;
        s.focused = selected && c->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        const PageControl *c = control();
        const int i = index();
        if (!c || i < 0)
            return QAccessibleWidget::rect();
        const QRect tab = c->tabRect(i);
        return QRect(c->mapToGlobal(tab.topLeft()), tab.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        PageControl *c = control();
        if (action == pressAction() && c && c->isEnabled())
            c->setActivePageIndex(index());
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// The clock as the time it shows; the clock tells of a new one (Clock::setText).
class ClockAccessible : public QAccessibleWidget {
public:
    explicit ClockAccessible(Clock *clock)
        : QAccessibleWidget(clock, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *clock = static_cast<const Clock *>(widget());
        if (t == QAccessible::Name && clock->accessibleName().isEmpty())
            return clock->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (isAccessibleClass(className, PageControl::staticMetaObject))
        return new PageControlAccessible(static_cast<PageControl *>(object));
    if (isAccessibleClass(className, TabSheet::staticMetaObject))
        return new TabSheetAccessible(static_cast<TabSheet *>(object));
    if (isAccessibleClass(className, Clock::staticMetaObject))
        return new ClockAccessible(static_cast<Clock *>(object));
    return nullptr;
}

} // namespace

void installMainWindowAccessibility()
{
    // Qt adds a factory to its list only once.
    QAccessible::installFactory(interfaceFor);
}

} // namespace ui
