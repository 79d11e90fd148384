#pragma once

#include "ui/common/paint_cache.h"

#include <QAbstractButton>
#include <QColor>
#include <QRect>

class QFontMetrics;

namespace ui {

// The XP-style push button of both windows: gradient face, orange ring under
// the pointer, blue ring and dotted rectangle while focused, darker while held.
// It handles the mouse and keys itself rather than through the base class,
// which lets go of a hold when the pointer leaves and clicks only on the left
// button's release; pressed() and released() still mark where a hold begins
// and ends, with or without a click after it.
class XPButton : public QAbstractButton {
    Q_OBJECT

public:
    // The three states that decide the look.
    struct State {
        bool hot = false; // the pointer is over the button
        bool held = false; // the left mouse button or Space went down on it and is still down
        bool focused = false; // it is its window's focus widget

        bool operator==(const State &) const = default;
    };

    // One horizontal band of a vertical gradient.
    struct Band {
        QRect rect;
        QColor color;
    };

    static constexpr int kGradientBands = 32;

    explicit XPButton(const QString &caption, QWidget *parent = nullptr);

    // The caption's colour (the font's colour of the design).
    void setFontColor(const QColor &color);
    QColor fontColor() const { return m_fontColor; }

    // The colour around the rounded outline, normally the parent's colour.
    void setBackgroundColor(const QColor &color);

    bool isHot() const { return m_hot; }
    bool isHeld() const { return m_held; }
    State state() const;

    // The caption as drawn: cut with an ellipsis when wider than the caption area.
    QString drawnCaption() const;

    QSize sizeHint() const override;

    // Band k (0 .. kGradientBands - 1) of a gradient from top to bottom over area.
    static Band gradientBand(const QRect &area, const QColor &top, const QColor &bottom, int k);
    // Whether the 2 px ring around the face shows.
    static bool showsRing(State state);
    // Where the caption is centred for a button of the given size.
    static QRect captionRect(QSize size);
    static QString elidedCaption(const QString &caption, const QFontMetrics &metrics, QSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isFocusedInWindow() const;
    void setHot(bool hot);
    void setHeld(bool held);
    void focusSibling(bool forward);

    // Everything the look depends on besides size and font.
    struct Look {
        State state;
        QString caption;
        QColor fontColor;
        QColor backgroundColor;

        bool operator==(const Look &) const = default;
    };

    void drawLook(QPainter &painter, State state) const;
    void drawFace(QPainter &painter, State state) const;
    void drawOutline(QPainter &painter) const;
    void drawCaption(QPainter &painter) const;
    void drawFocusRect(QPainter &painter) const;

    QColor m_fontColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    bool m_hot = false;
    bool m_held = false;
    PaintCache<Look> m_look;
};

} // namespace ui
