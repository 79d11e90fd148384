#pragma once

#include "ui/common/paint_cache.h"

#include <QColor>
#include <QList>
#include <QRegion>
#include <QWidget>

namespace ui {

// One page of the page control; fills the page area, whose colour the control
// paints underneath.
class TabSheet : public QWidget {
    Q_OBJECT

public:
    explicit TabSheet(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }

private:
    QString m_caption;
};

// Pages with their tabs standing along the left edge, captions reading upwards.
class PageControl : public QWidget {
    Q_OBJECT

public:
    // Fixed look: the pages' colour, which the buttons on them stand against.
    static constexpr QColor kPageColor {247, 246, 245};

    explicit PageControl(QWidget *parent = nullptr);

    // Takes the page into the page area; the first page added is the lowest tab.
    void addPage(TabSheet *page);
    int count() const { return static_cast<int>(m_pages.size()); }
    TabSheet *page(int index) const { return m_pages.at(index); }

    int activePageIndex() const { return m_active; }
    TabSheet *activePage() const { return m_active < 0 ? nullptr : m_pages.at(m_active); }
    void setActivePageIndex(int index);

    // The tab under the pointer, or -1.
    int hotTabIndex() const { return m_hot; }

    // The bounding rectangle of tab i, the frame around its caption, and the tab at a point (-1 if none).
    QRect tabRect(int index) const;
    QRect captionRect(int index) const;
    // The dotted rectangle around tab i's caption as drawn, ink and all.
    QRect focusRect(int index) const;
    int tabAt(const QPoint &pos) const;
    // Where the pages go: inside the frame, right of the tab strip.
    QRect pageArea() const;

    // Draws the look the next paint will show, to be copied then: for a moment
    // when the GUI thread would otherwise wait, such as for the window manager.
    void prepareLook();

    // Length along the strip of a tab whose caption is that wide.
    static int tabLengthFor(int captionWidth);
    // Tab i of tabs with these lengths, stacked upwards from the lower end of a strip that high.
    static QRect tabRectFor(int index, const QList<int> &lengths, int stripHeight);
    // Whether the point lies on the tab's shape (its cut corner and slanted end excluded).
    static bool tabShapeContains(const QRect &tab, const QPoint &pos);

signals:
    void activePageChanged(int index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct TabShape {
        QRect rect;
        QRegion area;
        QRegion outlineEnds; // lower end, cut corner and slant
        QRegion outerEdge; // the straight outer side, hidden under the bar
        QRect caption;
    };

    // Everything the look depends on besides size and font. The focus is not
    // part of it: the window's activation often comes between the look drawn
    // ahead and the first paint, and its captions are the costly part.
    struct Look {
        int active = -1;
        int hot = -1;
        qsizetype pages = 0;
        qint64 palette = 0;
        int depth = 0;

        bool operator==(const Look &) const = default;
    };

    Look look() const;
    QSize lookSize() const;
    void drawLook(QPainter &painter) const;
    const QList<TabShape> &tabShapes() const;
    void dropTabShapes();
    int pageForKey(const QKeyEvent &event) const;
    void setHot(int index);
    void updateTab(int index);
    void drawStrip(QPainter &painter) const;
    void drawPageArea(QPainter &painter) const;
    void drawTab(QPainter &painter, int index) const;
    void drawFocusRect(QPainter &painter, const QRect &rect) const;

    QList<TabSheet *> m_pages;
    int m_active = -1;
    int m_hot = -1;
    mutable QList<TabShape> m_shapes; // depends on height, font and captions
    mutable bool m_shapesValid = false;
    PaintCache<Look> m_look;
};

} // namespace ui
