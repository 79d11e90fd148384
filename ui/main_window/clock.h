#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ui {

// The time of day, hh:mm:ss, in a bevelled box.
class Clock : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 450;
    static constexpr int kCells = 8;
    static constexpr QSize kBoxSize {241, 33};

    explicit Clock(QWidget *parent = nullptr);

    // Geometry of the face: cell i of the text, for digits of the given size.
    static QRect cellRect(int index, QSize digit);
    static QFont faceFont();
    // The separator that a time format puts between hours and minutes.
    static QChar timeSeparator(QStringView timeFormat);
    static QString faceText(QTime time, QChar separator);

    QString text() const { return m_text; }
    QRect cellRect(int index) const { return cellRect(index, m_digit); }

    QSize sizeHint() const override;

    // Where the time comes from; the local clock unless replaced.
    void setTimeSource(std::function<QTime()> now);
    // One step: the timer calls it every kTickMs.
    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QChar localeSeparator() const;
    void setText(const QString &text);
    void drawBevels(QPainter &painter) const;
    void drawCells(QPainter &painter, const QRect &dirty);
    QPixmap renderCell(QChar c, const QColor &face, qreal ratio) const;

    QFont m_font;
    QSize m_digit;
    std::function<QTime()> m_now;
    QChar m_separator;
    QTime m_time;
    QString m_text; // as drawn, or about to be
    QTimer m_timer;
    // Each character as drawn in its cell, for the face colour and pixel ratio below.
    QHash<QChar, QPixmap> m_cells;
    QColor m_cellsFace;
    qreal m_cellsRatio = 0;
};

} // namespace ui
