#include "ui/about_window/tform2.h"

#include "resources/resource_paths.h"
#include "ui/about_window/about_white.h"
#include "ui/about_window/placement.h"
#include "ui/about_window/raised_label.h"
#include "ui/about_window/taskbar_hint.h"
#include "ui/about_window/thumb_image.h"
#include "ui/common/fonts.h"
#include "ui/common/scroll_area.h"
#include "ui/common/xp_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace ui {

namespace {

const QString kCaption = QStringLiteral("О программе");
const QString kCourseTitle = QStringLiteral("Видеолекции по дисциплине \r\"Велтоника\"");
const QString kAuthor = QStringLiteral("Автор к.т.н., доцент кафедры \"КСиМД\" \rТальмирова Р.Д.,\r"
                                       "e-mail: talmirova@example.org");
const QString kCloseCaption = QStringLiteral("Закрыть");

// The window with its frame and title bar, as designed.
constexpr QSize kOuterSize(523, 561);
// The client area until the window manager tells us its frame: a frame of
// 4 pixels around and a 31-pixel title bar.
constexpr QSize kDesignClientSize(515, 522);
constexpr int kPictureHeight = 337;
constexpr QPoint kCourseTitlePos(16, 344);
constexpr QPoint kAuthorPos(104, 389);
constexpr QRect kCloseButtonRect(152, 464, 201, 49);

// Fixed look.
constexpr QColor kNavy(0, 0, 128);
constexpr QColor kMaroon(128, 0, 0);

constexpr Qt::WindowStates kKeptStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kCaption);
    QPalette white = palette();
    white.setColor(QPalette::Window, kAboutWhite);
    white.setColor(QPalette::Base, kAboutWhite);
    setPalette(white);
    setAutoFillBackground(true);

    m_scrollArea = new ScrollArea(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    auto *content = new QWidget;
    content->setAutoFillBackground(true);

    JvThumbImage1 = new ThumbImage(resources::kAboutPhoto.toString(), content);
    JvThumbImage1->setObjectName(QStringLiteral("JvThumbImage1"));

    RzLabel1 = new RaisedLabel(kCourseTitle, designFont(u"Verdana", 16, true), kNavy, content);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->move(kCourseTitlePos);

    RzLabel2 = new RaisedLabel(kAuthor, designFont(u"Verdana", 13, true), kMaroon, content);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    RzLabel2->move(kAuthorPos);

    XPButton1 = new XPButton(kCloseCaption, content);
    XPButton1->setObjectName(QStringLiteral("XPButton1"));
    XPButton1->setGeometry(kCloseButtonRect);
    XPButton1->setFont(designFont(u"MS Sans Serif", 13, true));
    XPButton1->setFontColor(kNavy);
    XPButton1->setBackgroundColor(kAboutWhite);
    XPButton1->setFocus();
    connect(XPButton1, &XPButton::clicked, this, &TForm2::XPButton1Click);

    // Scroll bars appear once the client area no longer holds the labels and the button.
    int right = 0;
    for (const QWidget *w : std::initializer_list<const QWidget *> {RzLabel1, RzLabel2, XPButton1})
        right = std::max(right, w->geometry().x() + w->width());
    content->setMinimumSize(right, kCloseButtonRect.y() + kCloseButtonRect.height());

    m_scrollArea->setWidget(content);
    m_scrollArea->viewport()->installEventFilter(this);
    resize(kDesignClientSize);
}

void TForm2::showAbout()
{
    if (isHidden()) {
        if (!m_placed) {
            const QScreen *primary = QGuiApplication::primaryScreen();
            move(placement::firstShowPosition(
                primary->virtualGeometry(), primary->geometry().topLeft(), kOuterSize));
            m_placed = true;
        } else {
            followActiveMonitor();
        }
        setWindowState(m_hiddenState);
        show();
        fitOuterSizeToFrame();
    }
    raise();
    activateWindow();
}

void TForm2::XPButton1Click()
{
    closeAbout();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    event->ignore();
    closeAbout();
}

void TForm2::closeAbout()
{
    const bool handsOnActivation = isActiveWindow() && !isMinimized();
    hide();
    if (!handsOnActivation)
        return;
    // Activation goes back to our own window, not to whatever the window manager picks.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto next = std::find_if(windows.cbegin(), windows.cend(), [this](const QWidget *w) {
        return w != this && w->isVisible() && w->isEnabled() && !w->isMinimized()
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
    });
    if (next != windows.cend())
        (*next)->activateWindow();
}

void TForm2::followActiveMonitor()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QWidget *active = QApplication::activeWindow();
    if (screens.size() < 2 || !active || active == this)
        return;
    QList<QRect> monitors;
    for (const QScreen *screen : screens)
        monitors.append(screen->geometry());
    const qsizetype from = placement::monitorOf(frameGeometry(), monitors);
    const qsizetype to = placement::monitorOf(active->frameGeometry(), monitors);
    if (from >= 0 && to >= 0 && from != to)
        move(placement::carryToMonitor(frameGeometry(), monitors[from], monitors[to]));
}

void TForm2::showEvent(QShowEvent *event)
{
    // Sent before the native window is mapped, which is when the hint must be set.
    if (!event->spontaneous())
        keepOffTaskbar(windowHandle());
    QWidget::showEvent(event);
}

// Window managers drop the state of a withdrawn window; keep our own copy for
// the next showing.
void TForm2::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        m_hiddenState = windowState() & kKeptStates;
    QWidget::hideEvent(event);
}

void TForm2::moveEvent(QMoveEvent *event)
{
    fitOuterSizeToFrame();
    QWidget::moveEvent(event);
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    fitOuterSizeToFrame();
    QWidget::resizeEvent(event);
}

// The frame is known only once the window manager has framed the window; the
// first time it is, the client area is set so that frame and client together
// keep the designed outer size. A window manager without a frame leaves the
// designed client size.
void TForm2::fitOuterSizeToFrame()
{
    if (m_fittedToFrame || !isVisible() || (windowState() & kKeptStates))
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    m_fittedToFrame = true;
    if (size() == kDesignClientSize)
        resize(kOuterSize - frame);
}

void TForm2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        XPButton1->setFocus(Qt::ActiveWindowFocusReason);
    QWidget::changeEvent(event);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        layOutPicture();
    return QWidget::eventFilter(watched, event);
}

// The picture spans the visible width, not the scrolled content's.
void TForm2::layOutPicture()
{
    JvThumbImage1->setGeometry(0, 0, m_scrollArea->viewport()->width(), kPictureHeight);
}

} // namespace ui
