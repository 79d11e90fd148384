#pragma once

#include "ui/common/stretched_pixmap.h"

#include <QImage>
#include <QWidget>

namespace ui {

// A JPEG photograph stretched to fill the whole control, aspect ratio ignored,
// without smoothing. It is decoded at the first paint and kept; a picture that
// cannot be decoded leaves the control white and is reported once.
class ThumbImage : public QWidget {
    Q_OBJECT

public:
    explicit ThumbImage(const QString &sourcePath, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void decodeOnce();

    QString m_sourcePath;
    bool m_decoded = false;
    QImage m_photo;
    StretchedPixmap m_scaled;
};

} // namespace ui
