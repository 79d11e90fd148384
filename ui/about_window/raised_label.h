#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

namespace ui {

// A caption of one or more lines, each centred, drawn raised: a shadow below
// and right, a highlight above and left, the text on top, on an opaque white box.
// The box takes the caption's extent once, when the label is made.
class RaisedLabel : public QWidget {
    Q_OBJECT

public:
    RaisedLabel(
        const QString &caption, const QFont &font, const QColor &fontColor, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    QColor fontColor() const { return m_fontColor; }

    // Lines break at carriage returns only.
    static QStringList captionLines(const QString &caption);
    // Width of the widest line by line height times the number of lines.
    static QSize textExtent(const QString &caption, const QFontMetrics &metrics);
    // Where line `index` of a box `boxWidth` wide is drawn, centred.
    static QRect lineRect(const QString &line, int index, int boxWidth, const QFontMetrics &metrics);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawCaption(QPainter &painter, QPoint offset, const QColor &color) const;

    QString m_caption;
    QStringList m_lines;
    QColor m_fontColor;
};

} // namespace ui
