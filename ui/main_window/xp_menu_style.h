#pragma once

#include <QProxyStyle>

class QMenuBar;

namespace ui {

// The flat XP look of the menu bar and its drop-downs: flat bar items, a blue
// hot box, silver for an open item, a light strip down the drop-down's left.
// Nothing shows an accelerator.
class XPMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    XPMenuStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
};

// Gives the menu bar and its drop-downs the XP look, keeps their captions free
// of accelerators, and lets F10 reach the bar as Alt alone does.
void installXPMenu(QMenuBar *menuBar);

} // namespace ui
