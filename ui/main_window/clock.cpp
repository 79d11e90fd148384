#include "ui/main_window/clock.h"

#include "ui/common/fonts.h"
#include "ui/common/system_colors.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <utility>

namespace ui {

namespace {

constexpr int kBevelWidth = 1;
// The text is centred between these edges; right and bottom are exclusive.
constexpr int kInnerLeft = 2 * kBevelWidth;
constexpr int kInnerTop = 2 * kBevelWidth;
constexpr int kInnerRight = Clock::kBoxSize.width() - 2 * kBevelWidth;
constexpr int kInnerBottom = Clock::kBoxSize.height() - 2 * kBevelWidth;
constexpr int kFontPixelSize = 13;
constexpr QChar kDefaultSeparator = u':';

// Fixed look: the digits keep their colour on any desktop; the face and the
// bevels follow the palette.
constexpr QColor kDigitColor(0, 83, 208);

// One 1 px bevel around r: top and left edges in one colour, bottom and right
// (corners included) in the other.
void drawBevel(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

} // namespace

Clock::Clock(QWidget *parent)
    : QWidget(parent)
    , m_font(faceFont())
    , m_now(&QTime::currentTime)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFontMetrics metrics(m_font);
    m_digit = QSize(metrics.horizontalAdvance(u'8'), metrics.height());
    m_separator = localeSeparator();
    m_time = m_now();
    m_text = faceText(m_time, m_separator);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &Clock::tick);
    m_timer.start();
}

QRect Clock::cellRect(int index, QSize digit)
{
    // Integer division truncates toward zero, also for a block wider than the box.
    const int left = (kInnerLeft + kInnerRight - kCells * digit.width()) / 2;
    const int top = (kInnerTop + kInnerBottom - digit.height()) / 2;
    return QRect(left + index * digit.width(), top, digit.width(), digit.height());
}

QFont Clock::faceFont()
{
    return designFont(u"Verdana", kFontPixelSize, true);
}

QChar Clock::timeSeparator(QStringView timeFormat)
{
    qsizetype i = 0;
    while (i < timeFormat.size() && timeFormat[i] != u'h' && timeFormat[i] != u'H')
        ++i;
    while (i < timeFormat.size() && (timeFormat[i] == u'h' || timeFormat[i] == u'H'))
        ++i;
    bool quoted = false;
    for (; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == u'm')
            break;
        if (!c.isLetter() && !c.isSpace())
            return c;
    }
    return kDefaultSeparator;
}

QString Clock::faceText(QTime time, QChar separator)
{
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return two(time.hour()) + separator + two(time.minute()) + separator + two(time.second());
}

void Clock::setTimeSource(std::function<QTime()> now)
{
    m_now = std::move(now);
}

QChar Clock::localeSeparator() const
{
    return timeSeparator(locale().timeFormat(QLocale::ShortFormat));
}

void Clock::tick()
{
    const QTime now = m_now();
    const QString text = faceText(now, m_separator);
    // The hour is counted 0-11, as on a twelve-hour face, whose text may change
    // its width with the hour: a new one repaints the whole box, bevels too.
    if (now.hour() % 12 != m_time.hour() % 12) {
        update();
    } else {
        for (int i = 0; i < kCells; ++i) {
            if (text.at(i) != m_text.at(i))
                update(cellRect(i));
        }
    }
    m_time = now;
    setText(text);
}

void Clock::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Assistive tools read the shown time as the clock's name (accessibility.cpp).
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void Clock::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        m_separator = localeSeparator();
        setText(faceText(m_time, m_separator));
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

QSize Clock::sizeHint() const
{
    return kBoxSize;
}

void Clock::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, sysColor(SysColor::BtnFace, palette()));
    const int bevels = 2 * kBevelWidth;
    if (!rect().adjusted(bevels, bevels, -bevels, -bevels).contains(dirty))
        drawBevels(painter);
    drawCells(painter, dirty);
}

void Clock::drawBevels(QPainter &painter) const
{
    const QColor light = sysColor(SysColor::BtnHighlight, palette());
    const QColor dark = sysColor(SysColor::BtnShadow, palette());
    drawBevel(painter, rect(), light, dark);
    drawBevel(painter, rect().adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth), dark, light);
}

void Clock::drawCells(QPainter &painter, const QRect &dirty)
{
    // Laying text out costs many times a copy, and the face shows only the
    // digits and a separator: each character is drawn once and copied after.
    const QColor face = sysColor(SysColor::BtnFace, palette());
    const qreal ratio = devicePixelRatioF();
    if (face != m_cellsFace || ratio != m_cellsRatio) {
        m_cells.clear();
        m_cellsFace = face;
        m_cellsRatio = ratio;
    }
    painter.setFont(m_font);
    painter.setPen(kDigitColor);
    for (int i = 0; i < kCells && i < m_text.size(); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(dirty))
            continue;
        const QChar c = m_text.at(i);
        auto found = m_cells.constFind(c);
        if (found == m_cells.cend())
            found = m_cells.insert(c, renderCell(c, face, ratio));
        if (found->isNull())
            painter.drawText(cell, Qt::AlignCenter, QString(c));
        else
            painter.drawPixmap(cell.topLeft(), *found);
    }
}

// The cell as drawText leaves it on the face, or null when the character's ink
// reaches past its cell: a copy of the cell alone would cut that off.
QPixmap Clock::renderCell(QChar c, const QColor &face, qreal ratio) const
{
    const QPoint margin(m_digit.width(), m_digit.height());
    const QRect cell(margin, m_digit);
    const QSize logical = m_digit + 2 * m_digit;
    QImage image(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(face);
    {
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.setPen(kDigitColor);
        painter.drawText(cell, Qt::AlignCenter, QString(c));
    }
    const QRect inDevice(qRound(cell.x() * ratio), qRound(cell.y() * ratio), qRound(cell.width() * ratio),
        qRound(cell.height() * ratio));
    const QRgb background = face.rgb();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != background && !inDevice.contains(x, y))
                return {};
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image.copy(inDevice));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace ui
