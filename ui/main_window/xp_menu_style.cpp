/*
 * Paints and measures a menu bar and its drop-downs on top of a stock Qt style, and installs that
 * look on an existing bar. Installation gives the bar and the menus reachable from it one shared
 * style object, the desktop's menu font and one shared key watcher. From then on Qt calls the
 * style: metrics and item sizes fix the geometry, and the draw overrides fill it with flat
 * rectangles. What an override doesn't handle goes to the base style, including separators and
 * items that open a submenu.
 */
#include "ui/main_window/xp_menu_style.h"

#include "ui/common/system_colors.h"
#include "ui/main_window/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace ui {

namespace {

// Fixed look. The bar's fill and every caption follow the desktop palette.
constexpr QColor kHotFill(182, 189, 210);
constexpr QColor kHotFrame(10, 36, 106);
constexpr QColor kOpenFill(192, 192, 192);
constexpr QColor kOpenFrame(128, 128, 128);
constexpr QColor kDropOutline(102, 102, 102);
constexpr QColor kDropBackground(255, 255, 255);
constexpr QColor kStripColor(216, 216, 209);

constexpr int kFrameWidth = 1;
constexpr int kDropOutlineWidth = 1;
constexpr int kDropMargin = 2;
// The light strip down the drop-down's left: the frame's margin plus the item's image column.
constexpr int kStripWidth = 10;
// The frame paints the first 2 pixels of the strip and each item the other 10 - 2 = 8, so the two
// pieces meet without a gap.
constexpr int kImageColumnWidth = kStripWidth - kDropMargin;
constexpr int kCaptionIndent = 12;
constexpr int kItemRightPadding = 20;
constexpr int kItemVPadding = 3;
constexpr int kBarItemHPadding = 6;
constexpr int kBarItemVPadding = 3;

constexpr int kCaptionFlags = Qt::TextSingleLine | Qt::TextHideMnemonic;

const QString kBaseStyle = QStringLiteral("Fusion");

// Filled rectangles rather than pen strokes stay on the pixel grid at any
// device pixel ratio.
void drawBox(QPainter *painter, const QRect &rect, const QColor &fill, const QColor &frame)
{
    // The frame colour goes down first and the fill covers all but a 1-pixel rim, so the order
    // matters.
    painter->fillRect(rect, frame);
    painter->fillRect(rect.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth), fill);
}

// These fills cover the interior as well as the border, so items have to be painted afterwards or
// be clipped out.
void drawDropDownFrame(QPainter *painter, const QRect &rect)
{
    painter->fillRect(rect, kDropOutline);
    const QRect margin
        = rect.adjusted(kDropOutlineWidth, kDropOutlineWidth, -kDropOutlineWidth, -kDropOutlineWidth);
    painter->fillRect(margin, kDropBackground);
    painter->fillRect(QRect(margin.left(), margin.top(), kDropMargin, margin.height()), kStripColor);
}

void drawBarItem(QPainter *painter, const QStyleOptionMenuItem &item)
{
    const bool selected = item.state & QStyle::State_Selected;
    const bool sunken = item.state & QStyle::State_Sunken;
    // An open item is both selected and sunken, so this test must come before the one for selected
    // alone.
    if (selected && sunken)
        drawBox(painter, item.rect, kOpenFill, kOpenFrame);
    else if (selected)
        drawBox(painter, item.rect, kHotFill, kHotFrame);
    else
        painter->fillRect(item.rect, sysColor(SysColor::MenuBar, item.palette));
    painter->setPen(sysColor(SysColor::MenuText, item.palette));
    painter->drawText(item.rect, Qt::AlignCenter | kCaptionFlags, item.text);
}

void drawDropDownItem(QPainter *painter, const QStyleOptionMenuItem &item)
{
    const QRect &rect = item.rect;
    if (item.state & QStyle::State_Selected) {
        // The hot box spans the full item width and so interrupts the strip.
        drawBox(painter, rect, kHotFill, kHotFrame);
    } else {
        painter->fillRect(rect, kDropBackground);
        painter->fillRect(QRect(rect.left(), rect.top(), kImageColumnWidth, rect.height()), kStripColor);
    }
    painter->setPen(sysColor(SysColor::MenuText, item.palette));
    painter->drawText(
        rect.adjusted(kCaptionIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | kCaptionFlags, item.text);
}

// The desktop's menu font, never one the window might carry: every attribute
// is marked as set, so none is inherited from the parent's font.
QFont menuFont(const QWidget *widget)
{
    QFont font = QApplication::font(widget);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// Recurses into submenus because a widget's style isn't passed on to its children. Only menus
// already attached at the time of the call are reached.
void styleMenu(QMenu *menu, QStyle *style, MenuKeys *keys)
{
    menu->setStyle(style);
    menu->setFont(menuFont(menu));
    keys->watch(menu);
    for (QAction *action : menu->actions()) {
        if (QMenu *submenu = action->menu())
            styleMenu(submenu, style, keys);
    }
}

} // namespace

XPMenuStyle::XPMenuStyle()
    : QProxyStyle(QStyleFactory::create(kBaseStyle))
{
}

void XPMenuStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, sysColor(SysColor::MenuBar, option->palette));
        break;
    case PE_PanelMenu:
        painter->fillRect(option->rect, kDropBackground);
        break;
    case PE_FrameMenu:
        drawDropDownFrame(painter, option->rect);
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void XPMenuStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Null when the option isn't a menu item option, hence the checks before it is used.
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    switch (element) {
    case CE_MenuBarItem:
        if (item) {
            drawBarItem(painter, *item);
            // Returning here keeps the base style from painting over the item; a break leads to
            // the base call at the end.
            return;
        }
        break;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, sysColor(SysColor::MenuBar, option->palette));
        return;
    case CE_MenuItem:
        // The same test decides the size in sizeFromContents, so an item measured by the base
        // style is also drawn by it.
        if (item && item->menuItemType == QStyleOptionMenuItem::Normal) {
            drawDropDownItem(painter, *item);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, kDropBackground);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize XPMenuStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &contentsSize, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    switch (type) {
    case CT_MenuBarItem:
        return contentsSize + QSize(2 * kBarItemHPadding, 2 * kBarItemVPadding);
    case CT_MenuItem:
        // A caption 100 wide and 16 high gives 12 + 100 + 20 = 132 by 16 + 2 * 3 = 22.
        if (item && item->menuItemType == QStyleOptionMenuItem::Normal)
            return QSize(kCaptionIndent + contentsSize.width() + kItemRightPadding,
                contentsSize.height() + 2 * kItemVPadding);
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

// With the menu margins at zero, items begin right after the panel width of 1 + 2 = 3 pixels,
// which is where the frame's part of the strip ends. A nonzero horizontal margin would split the
// strip.
int XPMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    case PM_MenuPanelWidth:
        return kDropOutlineWidth + kDropMargin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int XPMenuStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_UnderlineShortcut:
        return 0;
    case SH_MenuBar_AltKeyNavigation:
    case SH_MenuBar_MouseTracking:
    case SH_Menu_MouseTracking:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Call this once the menus are in place, since it walks the actions the bar holds now.
void installXPMenu(QMenuBar *menuBar)
{
    // The look needs the bar inside the window, not exported to a desktop-wide menu.
    menuBar->setNativeMenuBar(false);
    auto *style = new XPMenuStyle;
    // setStyle doesn't take ownership, so the bar is made the parent and deletes the style with
    // itself.
    style->setParent(menuBar);
    menuBar->setStyle(style);
    menuBar->setFont(menuFont(menuBar));

    auto *keys = new MenuKeys(menuBar);
    keys->watch(menuBar);
    for (QAction *action : menuBar->actions()) {
        // Null for an action that opens no menu.
        if (QMenu *menu = action->menu())
            styleMenu(menu, style, keys);
    }
}

} // namespace ui
