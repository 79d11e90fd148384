#pragma once

#include <QAbstractButton>

namespace ui {

// The XP-style push button of both windows: gradient face, orange ring under
// the pointer, blue ring and dotted rectangle while focused, darker while held.
class XPButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit XPButton(const QString &caption, QWidget *parent = nullptr);

    // The caption's colour (the font's colour of the design).
    void setFontColor(const QColor &color);
    QColor fontColor() const { return m_fontColor; }

    // The colour around the rounded outline, normally the parent's colour.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fontColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
};

} // namespace ui
