#include "ui/main_window/page_control.h"

#include "ui/common/caption_text.h"
#include "ui/common/focus_rect.h"
#include "ui/common/system_colors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

constexpr int kStripWidth = 29; // caption line height plus 6
constexpr int kSlant = kStripWidth - 1; // the upper end runs at 45° across the strip
constexpr int kCutCorner = 2; // outer corner of the lower end
constexpr int kImageMargin = 2; // kept although the tabs carry no image
constexpr int kCaptionPadding = 6; // at each end of a caption
constexpr int kTabOverlap = 10; // a tab starts this far before the end of the one below
constexpr int kBarWidth = 5;
constexpr int kFocusPadding = 2; // between a caption's ends and its focus rectangle
constexpr int kLowColourDepth = 8; // no gradients on displays of 256 colours or fewer

// Fixed look; the unselected gradient, the strip and the captions follow the desktop palette.
constexpr QColor kOutlineColor(145, 155, 156);
constexpr QColor kBarColor(240, 155, 20);

// Outer column of row y of the tab: the slant narrows the upper end, the cut the lower corner.
int rowStart(const QRect &tab, int y)
{
    const int slant = std::max(0, kSlant - (y - tab.top()));
    const int cut = std::max(0, kCutCorner - (tab.bottom() - y));
    return tab.left() + std::max(slant, cut);
}

QRegion tabArea(const QRect &tab)
{
    QRegion area;
    for (int y = tab.top(); y <= tab.bottom(); ++y) {
        const int x = rowStart(tab, y);
        area += QRect(QPoint(x, y), QPoint(tab.right(), y));
    }
    return area;
}

QRegion tabOutlineEnds(const QRect &tab)
{
    QRegion ends(QRect(QPoint(rowStart(tab, tab.bottom()), tab.bottom()), tab.bottomRight()));
    for (int y = tab.top(); y < tab.bottom(); ++y) {
        const int x = rowStart(tab, y);
        if (x != tab.left())
            ends += QRect(x, y, 1, 1);
    }
    return ends;
}

QRegion tabOuterEdge(const QRect &tab)
{
    QRegion edge;
    for (int y = tab.top(); y < tab.bottom(); ++y) {
        if (rowStart(tab, y) == tab.left())
            edge += QRect(tab.left(), y, 1, 1);
    }
    return edge;
}

// The caption sits in the middle of the straight part, beside the bar.
QRect captionFrame(const QRect &tab, int captionWidth)
{
    const int straightTop = tab.top() + kSlant;
    const int straightLength = tab.bottom() - straightTop + 1;
    const int length = captionWidth + 2 * kFocusPadding;
    const int left = tab.left() + kBarWidth + 1;
    return QRect(left, straightTop + (straightLength - length) / 2, tab.right() - left, length);
}

// Children created after their page was added sit at the end of the window's focus chain,
// not next to the page, so the whole chain is walked.
QWidget *firstFocusableIn(QWidget *page)
{
    for (QWidget *w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(page))
            return w;
    }
    return nullptr;
}

} // namespace

TabSheet::TabSheet(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
{
}

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    // Tab only: a press on a tab other than the shown one must leave the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int PageControl::tabLengthFor(int captionWidth)
{
    return captionWidth + 2 * kCaptionPadding + kImageMargin + kSlant;
}

QRect PageControl::tabRectFor(int index, const QList<int> &lengths, int stripHeight)
{
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += lengths.at(i) - kTabOverlap;
    const int bottom = stripHeight - 1 - start;
    return QRect(QPoint(0, bottom - lengths.at(index) + 1), QPoint(kStripWidth - 1, bottom));
}

bool PageControl::tabShapeContains(const QRect &tab, const QPoint &pos)
{
    return tab.contains(pos) && pos.x() >= rowStart(tab, pos.y());
}

QRect PageControl::pageArea() const
{
    return QRect(QPoint(kStripWidth + 1, 1), QPoint(width() - 2, height() - 2));
}

const QList<PageControl::TabShape> &PageControl::tabShapes() const
{
    if (m_shapesValid)
        return m_shapes;
    const QFontMetrics metrics(font());
    QList<int> widths;
    QList<int> lengths;
    for (const TabSheet *page : m_pages) {
        widths.append(metrics.horizontalAdvance(page->caption()));
        lengths.append(tabLengthFor(widths.last()));
    }
    m_shapes.clear();
    for (int i = 0; i < count(); ++i) {
        const QRect rect = tabRectFor(i, lengths, height());
        m_shapes.append({rect, tabArea(rect), tabOutlineEnds(rect), tabOuterEdge(rect),
            captionFrame(rect, widths.at(i))});
    }
    m_shapesValid = true;
    return m_shapes;
}

void PageControl::dropTabShapes()
{
    m_shapesValid = false;
    m_shapes.clear();
}

QRect PageControl::tabRect(int index) const
{
    return tabShapes().at(index).rect;
}

QRect PageControl::captionRect(int index) const
{
    return tabShapes().at(index).caption;
}

QRect PageControl::focusRect(int index) const
{
    // Emboldened strokes reach past the caption's metrics; the gap stays as around plain text.
    const int outset = captionInkOutset(font());
    return captionRect(index).adjusted(-outset, -outset, outset, outset);
}

int PageControl::tabAt(const QPoint &pos) const
{
    // Top of the painting order first: the selected tab, then from the lowest tab up.
    if (m_active >= 0 && tabShapeContains(tabRect(m_active), pos))
        return m_active;
    for (int i = 0; i < count(); ++i) {
        if (tabShapeContains(tabRect(i), pos))
            return i;
    }
    return -1;
}

void PageControl::addPage(TabSheet *page)
{
    page->setParent(this);
    page->setGeometry(pageArea());
    page->hide();
    page->installEventFilter(this);
    m_pages.append(page);
    dropTabShapes();
    update();
    if (m_active < 0)
        setActivePageIndex(0);
}

void PageControl::setActivePageIndex(int index)
{
    if (index == m_active || index < 0 || index >= count())
        return;
    TabSheet *const old = activePage();
    TabSheet *const shown = m_pages.at(index);
    m_active = index;
    shown->show();
    if (old) {
        // Hand the focus over before hiding, or Qt would pass it on along the focus chain.
        QWidget *const focus = QApplication::focusWidget();
        if (focus && old->isAncestorOf(focus)) {
            QWidget *const first = firstFocusableIn(shown);
            (first ? first : this)->setFocus(Qt::TabFocusReason);
        }
        old->hide();
    }
    update(QRect(0, 0, kStripWidth + 1, height()));
    emit activePageChanged(index);
}

void PageControl::setHot(int index)
{
    if (index == m_hot)
        return;
    updateTab(m_hot);
    m_hot = index;
    updateTab(m_hot);
}

void PageControl::updateTab(int index)
{
    if (index >= 0)
        update(tabRect(index));
}

int PageControl::pageForKey(const QKeyEvent &event) const
{
    if (count() == 0)
        return -1;
    const int next = (m_active + 1) % count();
    const int previous = (m_active + count() - 1) % count();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;

    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return -1;
    // Ctrl+Tab works from anywhere inside the pages; Qt turns Shift+Tab into Backtab.
    if (modifiers & Qt::ControlModifier) {
        if (event.key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier))
            return next;
        if (event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab)
            return previous;
        return -1;
    }
    if (!hasFocus())
        return -1;
    // The tabs stand from the bottom up, turned a quarter to the left: Up, and
    // Left with them, reach the tab above, the next page; Home the top tab.
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return next;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return previous;
    case Qt::Key_End:
        return 0;
    case Qt::Key_Home:
        return count() - 1;
    default:
        return -1;
    }
}

bool PageControl::event(QEvent *event)
{
    // Keeps Ctrl+Tab from a shortcut of the window while the focus is in here.
    if (event->type() == QEvent::ShortcutOverride && pageForKey(*static_cast<QKeyEvent *>(event)) >= 0) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    const int index = pageForKey(*event);
    if (index < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    setActivePageIndex(index);
    event->accept();
}

bool PageControl::eventFilter(QObject *watched, QEvent *event)
{
    // Moving from a tab straight into a page sends this control no leave event.
    if (event->type() == QEvent::Enter && m_pages.contains(watched))
        setHot(-1);
    return QWidget::eventFilter(watched, event);
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (index == m_active)
        setFocus(Qt::MouseFocusReason);
    else
        setActivePageIndex(index);
}

void PageControl::mouseMoveEvent(QMouseEvent *event)
{
    setHot(tabAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PageControl::leaveEvent(QEvent *event)
{
    setHot(-1);
    QWidget::leaveEvent(event);
}

void PageControl::focusInEvent(QFocusEvent *event)
{
    updateTab(m_active);
    QWidget::focusInEvent(event);
}

void PageControl::focusOutEvent(QFocusEvent *event)
{
    updateTab(m_active);
    QWidget::focusOutEvent(event);
}

void PageControl::resizeEvent(QResizeEvent *event)
{
    dropTabShapes();
    for (TabSheet *page : std::as_const(m_pages))
        page->setGeometry(pageArea());
    QWidget::resizeEvent(event);
}

void PageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        dropTabShapes();
        update();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

PageControl::Look PageControl::look() const
{
    return {m_active, m_hot, count(), palette().cacheKey(), depth()};
}

QSize PageControl::lookSize() const
{
    // The strip with its tabs; the page area beside it is plain fills, as quick
    // to paint as to copy, and kept it would be most of the copy's memory.
    return {std::min(kStripWidth, width()), height()};
}

void PageControl::prepareLook()
{
    m_look.refresh(*this, lookSize(), look(), [this](QPainter &painter) { drawLook(painter); });
}

void PageControl::paintEvent(QPaintEvent *event)
{
    m_look.paint(*this, lookSize(), look(), [this](QPainter &painter) { drawLook(painter); });
    QPainter painter(this);
    if (m_active >= 0 && hasFocus()) {
        // Over the copy, as far as the look reaches, as if drawn into it.
        painter.setClipRect(QRect(QPoint(), lookSize()));
        drawFocusRect(painter, focusRect(m_active));
        painter.setClipping(false);
    }
    if (event->rect().right() >= kStripWidth)
        drawPageArea(painter);
}

void PageControl::drawLook(QPainter &painter) const
{
    drawStrip(painter);
    // Lower tabs lie over the ends of the tabs above them; the selected one lies over all.
    for (int i = count() - 1; i >= 0; --i) {
        if (i != m_active)
            drawTab(painter, i);
    }
    if (m_active >= 0)
        drawTab(painter, m_active);
}

void PageControl::drawStrip(QPainter &painter) const
{
    painter.fillRect(QRect(0, 0, kStripWidth, height()), sysColor(SysColor::BtnFace, palette()));
}

void PageControl::drawPageArea(QPainter &painter) const
{
    const QRect frame = pageArea().adjusted(-1, -1, 1, 1);
    painter.fillRect(pageArea(), kPageColor);
    QRegion outline = QRegion(frame) - QRegion(pageArea());
    if (m_active >= 0) {
        // The selected tab runs into the page: open the frame along its inner side.
        const QRect tab = tabRect(m_active);
        const int top = std::max(tab.top() + 1, pageArea().top());
        const int bottom = std::min(tab.bottom() - 1, pageArea().bottom());
        const QRect join(QPoint(frame.left(), top), QPoint(frame.left(), bottom));
        outline -= join;
        painter.fillRect(join, kPageColor);
    }
    for (const QRect &r : outline)
        painter.fillRect(r, kOutlineColor);
}

void PageControl::drawTab(QPainter &painter, int index) const
{
    const TabShape &tab = tabShapes().at(index);
    const bool selected = index == m_active;
    const bool barred = selected || index == m_hot;

    painter.save();
    painter.setClipRegion(tab.area);
    if (selected) {
        painter.fillRect(tab.rect, kPageColor);
    } else if (depth() <= kLowColourDepth) {
        painter.fillRect(tab.rect, sysColor(SysColor::Window, palette()));
    } else {
        QLinearGradient gradient(tab.rect.left(), 0, tab.rect.right(), 0);
        gradient.setColorAt(0, sysColor(SysColor::Window, palette()));
        gradient.setColorAt(1, sysColor(SysColor::BtnFace, palette()));
        painter.fillRect(tab.rect, gradient);
    }
    if (barred)
        painter.fillRect(QRect(tab.rect.left(), tab.rect.top(), kBarWidth, tab.rect.height()), kBarColor);
    painter.setClipping(false);

    QRegion outline = tab.outlineEnds;
    if (!barred)
        outline += tab.outerEdge;
    for (const QRect &r : outline)
        painter.fillRect(r, kOutlineColor);

    // Turned a quarter counter-clockwise, the caption reads from the bottom up.
    const QRect text = tab.caption;
    painter.translate(text.left(), text.bottom() + 1);
    painter.rotate(-90);
    painter.setPen(sysColor(SysColor::BtnText, palette()));
    drawCaption(painter, QRect(0, 0, text.height(), text.width()), Qt::AlignCenter | Qt::TextSingleLine,
        m_pages.at(index)->caption());
    painter.restore();
}

void PageControl::drawFocusRect(QPainter &painter, const QRect &rect) const
{
    ui::drawFocusRect(painter, rect, sysColor(SysColor::BtnText, palette()));
}

} // namespace ui
