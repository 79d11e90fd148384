#include "ui/main_window/toolbar.h"

#include "ui/common/system_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kHighlightRows = 1;
// The gradient's bottom colour is the button face this much darker (0-255 lightness).
constexpr int kBottomDarkening = 10;
constexpr qreal kLightnessScale = 255.0;
constexpr int kTileWidth = 128;

int mixChannel(int from, int to, qreal t)
{
    return static_cast<int>(std::lround(from + (to - from) * t));
}

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor(mixChannel(from.red(), to.red(), t), mixChannel(from.green(), to.green(), t),
        mixChannel(from.blue(), to.blue(), t));
}

} // namespace

ToolbarColors toolbarColors(const QPalette &palette)
{
    // All three follow the desktop palette.
    return {sysColor(SysColor::BtnHighlight, palette), sysColor(SysColor::Window, palette),
        darkenLightness(sysColor(SysColor::BtnFace, palette), kBottomDarkening)};
}

QColor darkenLightness(const QColor &color, int amount)
{
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;
    color.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    lightness = std::max(0.0f, lightness - static_cast<float>(amount / kLightnessScale));
    return QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
}

QColor toolbarColorAt(qreal y, int height, const ToolbarColors &colors)
{
    if (y < kHighlightRows)
        return colors.highlight;
    // Pixel centres of the first and last gradient rows map to the two ends.
    const qreal first = kHighlightRows + 0.5;
    const qreal span = height - kHighlightRows - 1;
    const qreal t = span > 0 ? std::clamp((y - first) / span, 0.0, 1.0) : 0.0;
    return mix(colors.top, colors.bottom, t);
}

QImage renderToolbar(QSize size, qreal devicePixelRatio, const ToolbarColors &colors)
{
    const QSize deviceSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
        static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    for (int row = 0; row < deviceSize.height(); ++row) {
        const QRgb rgb = toolbarColorAt((row + 0.5) / devicePixelRatio, size.height(), colors).rgb();
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        std::fill(line, line + deviceSize.width(), rgb);
    }
    return image;
}

Toolbar::Toolbar(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Toolbar::paintEvent(QPaintEvent *)
{
    // Each row is one colour: a tile of a few columns is kept and repeated
    // across, not a copy the width of the window. Narrower tiles take the
    // toolkit's tiling many times longer.
    const QSize tile(std::min(width(), kTileWidth), height());
    if (m_look.refresh(*this, tile, palette().cacheKey(), [this, tile](QPainter &painter) {
            painter.drawImage(0, 0, renderToolbar(tile, devicePixelRatioF(), toolbarColors(palette())));
        }))
        QPainter(this).drawTiledPixmap(rect(), m_look.pixmap());
}

} // namespace ui
