// The main window's content at the toolkit's floor: the menu bar, the captions
// in both faces, and the photograph decoded by bare libjpeg-turbo and
// stretched once. It has no goal of its own: beside the minimal window it
// shows what the content itself costs at start-up and in memory.
// VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME=1 ends it after its first frame.

#include "app/first_frame_exit.h"
#include "resources/resource_paths.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr QSize kPictureSize(1024, 768);
constexpr QSize kClockSize(241, 33);
constexpr int kPanelHeight = 33;

QImage decode(const QByteArray &data)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
        static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

class Content : public QWidget {
public:
    Content() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Button));
        drawPicture(painter);
        drawCaptions(painter);
    }

private:
    void drawPicture(QPainter &painter)
    {
        const qreal scale
            = std::min(qreal(width()) / kPictureSize.width(), qreal(height()) / kPictureSize.height());
        const QSize size = (QSizeF(kPictureSize) * scale).toSize();
        if (m_picture.size() != size) {
            QFile file(resources::kBackgroundPhoto.toString());
            if (!file.open(QIODevice::ReadOnly))
                return;
            m_picture = QPixmap::fromImage(decode(file.readAll()).scaled(size));
        }
        painter.drawPixmap(width() - size.width(), (height() - size.height()) / 2, m_picture);
    }

    void drawCaptions(QPainter &painter) const
    {
        QFont chancery(QStringLiteral("Z003"));
        chancery.setPixelSize(19);
        chancery.setBold(true);
        chancery.setItalic(true);
        painter.setFont(chancery);
        for (int i = 0; i < 3; ++i)
            painter.drawText(
                QRect(66, 57 + 33 * i, 169, 33), Qt::AlignCenter, QStringLiteral("Урок %1").arg(i + 1));
        const QString tabs[]
            = {QStringLiteral("Уроки к лаб. работам"), QStringLiteral("Уроки к курсовой работе")};
        for (int i = 0; i < 2; ++i) {
            painter.save();
            painter.translate(12, 500 - 230 * i);
            painter.rotate(-90);
            painter.drawText(QRect(0, 0, 230, 29), Qt::AlignCenter, tabs[i]);
            painter.restore();
        }
        QFont clock(QStringLiteral("DejaVu Sans"));
        clock.setPixelSize(13);
        clock.setBold(true);
        painter.setFont(clock);
        painter.drawText(QRect(QPoint(0, height() - kPanelHeight), kClockSize), Qt::AlignCenter,
            QStringLiteral("10:00:00"));
    }

    QPixmap m_picture;
};

} // namespace

int main(int argc, char *argv[])
{
    app::FirstFrameExit::mark("main");
    QApplication application(argc, argv);
    app::FirstFrameExit::mark("application");
    QMainWindow window;
    QMenuBar *bar = window.menuBar();
    bar->addMenu(QStringLiteral("ФАЙЛ"))->addAction(QStringLiteral("ВЫХОД"));
    bar->addAction(QStringLiteral("О ПРОГРАММЕ"));
    bar->addAction(QStringLiteral("ВЫХОД"));
    auto *content = new Content;
    window.setCentralWidget(content);
    app::FirstFrameExit::mark("windows");
    window.showMaximized();
    app::FirstFrameExit::installIfAsked(&window, content);
    return application.exec();
}
