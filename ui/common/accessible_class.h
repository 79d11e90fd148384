#pragma once

#include <QMetaObject>
#include <QString>

namespace ui {

// Whether an accessibility factory is asked about exactly this class: Qt asks
// once per class up the inheritance chain, by name.
inline bool isAccessibleClass(const QString &className, const QMetaObject &metaObject)
{
    return className == QLatin1StringView(metaObject.className());
}

} // namespace ui
