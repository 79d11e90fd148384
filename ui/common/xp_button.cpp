#include "ui/common/xp_button.h"

#include "ui/common/caption_text.h"
#include "ui/common/focus_rect.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWindow>

namespace ui {

namespace {

// Fixed look: none of these colours follows the desktop palette.
constexpr QColor kFaceTop(255, 255, 255);
constexpr QColor kFaceBottom(239, 235, 231);
constexpr QColor kPressedTop(214, 207, 198);
constexpr QColor kPressedBottom(247, 243, 235);
constexpr QColor kHotRingTop(255, 243, 206);
constexpr QColor kHotRingBottom(231, 150, 0);
constexpr QColor kFocusRingTop(206, 231, 255);
constexpr QColor kFocusRingBottom(109, 132, 239);
constexpr QColor kOutlineColor(0, 60, 115);
constexpr QColor kCornerSoftColor(123, 150, 173);
constexpr QColor kFocusDotColor(0, 0, 0);

constexpr int kOutlineWidth = 1;
constexpr int kRingWidth = 2;
constexpr int kFocusRectOffset = 3;
constexpr int kCaptionMargin = 4;
// A 5 x 5 corner ellipse: the straight edges stop 2 px short of each corner.
constexpr int kCornerCut = 2;
// Room around the caption when a layout asks for a size.
constexpr QSize kHintPadding(24, 14);

constexpr Qt::KeyboardModifiers kSpaceBlockers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kKeyBlockers = Qt::ControlModifier | Qt::AltModifier;
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

// (1, 1)-(W - 1, H - 1): everything inside the outline.
QRect innerRect(QSize size)
{
    return QRect(QPoint(0, 0), size).adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth);
}

// The straight edges of the rounded outline, each 1 px thick.
QList<QRect> outlineEdges(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    return {
        QRect(kCornerCut, 0, w - 2 * kCornerCut, kOutlineWidth),
        QRect(kCornerCut, h - kOutlineWidth, w - 2 * kCornerCut, kOutlineWidth),
        QRect(0, kCornerCut, kOutlineWidth, h - 2 * kCornerCut),
        QRect(w - kOutlineWidth, kCornerCut, kOutlineWidth, h - 2 * kCornerCut),
    };
}

// The diagonal step of each rounded corner, this far in from both edges.
constexpr int kCornerStep = 1;

QPolygon outlineCorners(QSize size)
{
    const int s = kCornerStep;
    const int r = size.width() - 1 - s;
    const int b = size.height() - 1 - s;
    return QPolygon({QPoint(s, s), QPoint(r, s), QPoint(s, b), QPoint(r, b)});
}

// The pixels on the outer edges beside each corner's step, which blend it into
// the background.
QPolygon softCornerPixels(QSize size)
{
    const int s = kCornerStep;
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    return QPolygon({QPoint(s, 0), QPoint(0, s), QPoint(r - s, 0), QPoint(r, s), QPoint(0, b - s),
        QPoint(s, b), QPoint(r, b - s), QPoint(r - s, b)});
}

// One 1 x 1 rectangle per pixel: a point's pen straddles pixel edges, and at a
// device pixel ratio of 2 it lands half a pixel up and left.
void fillPixels(QPainter &painter, const QPolygon &pixels, const QColor &color)
{
    for (const QPoint &p : pixels)
        painter.fillRect(QRect(p, QSize(1, 1)), color);
}

void fillGradient(QPainter &painter, const QRect &area, const QColor &top, const QColor &bottom)
{
    if (area.isEmpty())
        return;
    for (int k = 0; k < XPButton::kGradientBands; ++k) {
        const XPButton::Band band = XPButton::gradientBand(area, top, bottom, k);
        if (!band.rect.isEmpty())
            painter.fillRect(band.rect, band.color);
    }
}

int blend(int top, int bottom, int k)
{
    return top + qRound((bottom - top) * k / double(XPButton::kGradientBands - 1));
}

} // namespace

XPButton::XPButton(const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(caption);
    // No click focus: Qt would give it on a press of any mouse button, and only
    // the left one takes it (mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void XPButton::setFontColor(const QColor &color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void XPButton::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

XPButton::State XPButton::state() const
{
    return {m_hot, m_held, isFocusedInWindow()};
}

QString XPButton::drawnCaption() const
{
    return elidedCaption(text(), fontMetrics(), size());
}

QSize XPButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QSize caption(metrics.horizontalAdvance(text()), metrics.height());
    return caption + kHintPadding;
}

XPButton::Band XPButton::gradientBand(const QRect &area, const QColor &top, const QColor &bottom, int k)
{
    Q_ASSERT(k >= 0 && k < kGradientBands);
    // Band edges are rounded so that the first and last bands keep a row on any
    // area at least half as high as the band count.
    const int h = area.height();
    const int y0 = (2 * k * h + kGradientBands) / (2 * kGradientBands);
    const int y1 = (2 * (k + 1) * h + kGradientBands) / (2 * kGradientBands);
    const QRect rect(area.left(), area.top() + y0, area.width(), y1 - y0);
    const QColor color(blend(top.red(), bottom.red(), k), blend(top.green(), bottom.green(), k),
        blend(top.blue(), bottom.blue(), k));
    return {rect, color};
}

bool XPButton::showsRing(State state)
{
    return state.held ? !state.hot : (state.hot || state.focused);
}

QRect XPButton::captionRect(QSize size)
{
    return QRect(QPoint(0, 0), size).adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
}

QString XPButton::elidedCaption(const QString &caption, const QFontMetrics &metrics, QSize size)
{
    return metrics.elidedText(caption, Qt::ElideRight, qMax(0, captionRect(size).width()), kCaptionFlags);
}

// Installed on the application while hot. Qt's enter and leave events can miss
// the button after a modal box, so any move of the pointer that is not over it,
// in any of our windows, ends the hot state.
bool XPButton::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_held && watched->isWindowType()) {
        const bool ours = watched == window()->windowHandle();
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            setHot(ours && window()->childAt(pos) == this);
        } else if (event->type() == QEvent::Leave && ours) {
            setHot(false);
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void XPButton::paintEvent(QPaintEvent *)
{
    const State current = state();
    m_look.paint(*this, Look {current, text(), m_fontColor, m_backgroundColor},
        [&](QPainter &painter) { drawLook(painter, current); });
}

void XPButton::drawLook(QPainter &painter, State current) const
{
    painter.fillRect(rect(), m_backgroundColor);
    drawFace(painter, current);
    drawOutline(painter);
    drawCaption(painter);
    if (current.focused)
        drawFocusRect(painter);
}

void XPButton::drawFace(QPainter &painter, State state) const
{
    const QRect inner = innerRect(size());
    if (state.held && state.hot) {
        fillGradient(painter, inner, kPressedTop, kPressedBottom);
        return;
    }
    if (!showsRing(state)) {
        fillGradient(painter, inner, kFaceTop, kFaceBottom);
        return;
    }
    if (state.hot)
        fillGradient(painter, inner, kHotRingTop, kHotRingBottom);
    else
        fillGradient(painter, inner, kFocusRingTop, kFocusRingBottom);
    fillGradient(
        painter, inner.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth), kFaceTop, kFaceBottom);
}

void XPButton::drawOutline(QPainter &painter) const
{
    for (const QRect &edge : outlineEdges(size())) {
        if (!edge.isEmpty())
            painter.fillRect(edge, kOutlineColor);
    }
    fillPixels(painter, outlineCorners(size()), kOutlineColor);
    fillPixels(painter, softCornerPixels(size()), kCornerSoftColor);
}

void XPButton::drawCaption(QPainter &painter) const
{
    painter.setPen(m_fontColor);
    ui::drawCaption(painter, captionRect(size()), kCaptionFlags, drawnCaption());
}

void XPButton::drawFocusRect(QPainter &painter) const
{
    const QRect focusRect
        = rect().adjusted(kFocusRectOffset, kFocusRectOffset, -kFocusRectOffset, -kFocusRectOffset);
    ui::drawFocusRect(painter, focusRect, kFocusDotColor);
}

void XPButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press is where the pointer is, even if no enter event told us yet.
    setHot(rect().contains(event->position().toPoint()));
    setHeld(true);
}

void XPButton::mouseMoveEvent(QMouseEvent *event)
{
    // While the mouse is grabbed the toolkit holds enter and leave events back.
    if (m_held)
        setHot(rect().contains(event->position().toPoint()));
    else
        event->ignore();
}

void XPButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_held) {
        event->ignore();
        return;
    }
    const bool click = m_hot && isFocusedInWindow();
    setHeld(false);
    if (click)
        emit clicked();
}

void XPButton::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Space:
        if (modifiers & kSpaceBlockers)
            break;
        setHot(true);
        setHeld(true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers & kKeyBlockers)
            break;
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (modifiers & kKeyBlockers)
            break;
        focusSibling(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (modifiers & kKeyBlockers)
            break;
        focusSibling(false);
        return;
    default:
        break;
    }
    // Esc, Ctrl+Tab and the rest belong to the widgets above.
    event->ignore();
}

void XPButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || !m_held) {
        event->ignore();
        return;
    }
    // A held key repeats its release as well as its press on some systems.
    if (event->isAutoRepeat())
        return;
    const bool click = m_hot && isFocusedInWindow();
    setHeld(false);
    setHot(false);
    if (click)
        emit clicked();
}

void XPButton::enterEvent(QEnterEvent *)
{
    setHot(true);
}

void XPButton::leaveEvent(QEvent *)
{
    setHot(false);
}

void XPButton::focusInEvent(QFocusEvent *)
{
    update();
}

void XPButton::focusOutEvent(QFocusEvent *)
{
    // Another window taking the focus leaves us the window's focus widget, and the
    // look keeps showing it; only a move within the window drops it.
    if (!isFocusedInWindow() && m_held) {
        setHeld(false);
        setHot(underMouse());
    }
    update();
}

void XPButton::hideEvent(QHideEvent *event)
{
    setHeld(false);
    setHot(false);
    QAbstractButton::hideEvent(event);
}

bool XPButton::isFocusedInWindow() const
{
    return window()->focusWidget() == this;
}

void XPButton::setHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    if (hot)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    update();
}

void XPButton::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // Mirrored into the base class only so that assistive tools see the pressed state.
    setDown(held);
    update();
    if (held)
        emit pressed();
    else
        emit released();
}

void XPButton::focusSibling(bool forward)
{
    // The focus chain keeps the siblings in creation order, or in the order set for Tab.
    for (QWidget *w = this;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return;
        if (w->parentWidget() == parentWidget() && qobject_cast<XPButton *>(w) && w->isVisible()
            && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace ui
