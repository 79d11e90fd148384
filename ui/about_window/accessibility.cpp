#include "ui/about_window/accessibility.h"

#include "ui/about_window/raised_label.h"
#include "ui/about_window/tform2.h"
#include "ui/common/accessible_class.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ui {

namespace {

class RaisedLabelAccessible : public QAccessibleWidget {
public:
    explicit RaisedLabelAccessible(RaisedLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const RaisedLabel *>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return RaisedLabel::captionLines(label->caption()).join(u'\n');
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (isAccessibleClass(className, RaisedLabel::staticMetaObject))
        return new RaisedLabelAccessible(static_cast<RaisedLabel *>(object));
    // A plain QWidget would be told as a pane; the About window is a window of its own.
    if (isAccessibleClass(className, TForm2::staticMetaObject))
        return new QAccessibleWidget(static_cast<TForm2 *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void installAboutWindowAccessibility()
{
    // Qt adds a factory to its list only once.
    QAccessible::installFactory(interfaceFor);
}

} // namespace ui
