#pragma once

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtMath>

#include <utility>

namespace ui {

// A widget's whole look, painted once into a pixmap and copied on every paint
// until its key, size, pixel ratio or font changes. Widgets that repaint
// unchanged on every expose or resize of the window copy instead of drawing:
// gradient bands, rotated text and outlines cost many times a copy.
// Key: what else the look depends on; needs ==.
template <typename Key> class PaintCache {
public:
    // Paints the widget from the cache, calling paintLook(QPainter &) first
    // when the cached look is out of date. Call from the widget's paintEvent.
    template <typename PaintLook> void paint(QWidget &widget, const Key &key, PaintLook &&paintLook)
    {
        paint(widget, widget.size(), key, std::forward<PaintLook>(paintLook));
    }

    // The same for the widget's top-left part of that size, where the rest
    // of the widget is as quick to paint as to copy.
    template <typename PaintLook>
    void paint(QWidget &widget, QSize size, const Key &key, PaintLook &&paintLook)
    {
        if (refresh(widget, size, key, std::forward<PaintLook>(paintLook)))
            QPainter(&widget).drawPixmap(0, 0, m_pixmap);
    }

    // Brings the cached look up to date without painting the widget, so that
    // its next paint is a copy. False when the widget has no area.
    template <typename PaintLook> bool refresh(const QWidget &widget, const Key &key, PaintLook &&paintLook)
    {
        return refresh(widget, widget.size(), key, std::forward<PaintLook>(paintLook));
    }

    template <typename PaintLook>
    bool refresh(const QWidget &widget, QSize size, const Key &key, PaintLook &&paintLook)
    {
        if (size.width() <= 0 || size.height() <= 0)
            return false;
        const qreal ratio = widget.devicePixelRatioF();
        if (m_pixmap.isNull() || !(key == m_key) || size != m_size || ratio != m_ratio
            || widget.font() != m_font) {
            m_pixmap = QPixmap(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
            m_pixmap.setDevicePixelRatio(ratio);
            QPainter painter(&m_pixmap);
            painter.setFont(widget.font());
            paintLook(painter);
            m_key = key;
            m_size = size;
            m_ratio = ratio;
            m_font = widget.font();
        }
        return true;
    }

    // The look as last brought up to date.
    const QPixmap &pixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
    Key m_key {};
    QSize m_size;
    qreal m_ratio = 0;
    QFont m_font;
};

} // namespace ui
