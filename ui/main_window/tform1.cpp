#include "ui/main_window/tform1.h"

#include "lessons/file_run.h"
#include "lessons/lesson_table.h"
#include "ui/about_window/tform2.h"
#include "ui/common/fonts.h"
#include "ui/common/system_colors.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/anim_title.h"
#include "ui/main_window/background.h"
#include "ui/main_window/client_area.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/toolbar.h"
#include "ui/main_window/xp_menu_style.h"
#include "ui/main_window/xp_panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScrollArea>

#include <array>

namespace ui {

namespace {

const QString kStoredCaption = QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", А");
const QString kAnimatedTitle =
    QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", АВТОР ТАЛЬМИРОВА Р.Д., КОРВЕЛЬ-2008");

const QColor kPageColor(247, 246, 245);
const QColor kButtonFontColor(0, 0, 255);
constexpr QRect kPageControlRect(12, 32, 245, 473);

// A lesson button as the page stores it; the order is the focus order.
struct ButtonPlace {
    std::string_view name;
    QRect rect;
};

constexpr std::array<ButtonPlace, 12> kLabButtons{{
    {"XPButton8", {16, 42, 177, 33}},
    {"XPButton9", {16, 74, 177, 33}},
    {"ur4", {16, 106, 177, 33}},
    {"ur5", {16, 138, 177, 33}},
    {"XPButton12", {16, 170, 177, 33}},
    {"XPButton1", {16, 8, 177, 35}},
    {"ur7", {16, 202, 177, 33}},
    {"XPButton2", {16, 234, 177, 33}},
    {"XPButton3", {16, 266, 177, 33}},
    {"XPButton4", {16, 298, 177, 33}},
    {"XPButton5", {16, 330, 177, 33}},
    {"XPButton7", {16, 362, 177, 33}},
}};

constexpr std::array<ButtonPlace, 3> kCourseButtons{{
    {"XPButton10", {24, 24, 169, 35}},
    {"XPButton11", {24, 58, 169, 33}},
    {"XPButton13", {24, 90, 169, 33}},
}};

using Handler = void (TForm1::*)();

struct HandlerBinding {
    std::string_view name;
    Handler handler;
};

constexpr std::array<HandlerBinding, 14> kHandlers{{
    {"XPButton1Click", &TForm1::XPButton1Click},
    {"ur7Click", &TForm1::ur7Click},
    {"ur9Click", &TForm1::ur9Click},
    {"ur10Click", &TForm1::ur10Click},
    {"ur11Click", &TForm1::ur11Click},
    {"XPButton6Click", &TForm1::XPButton6Click},
    {"XPButton2Click", &TForm1::XPButton2Click},
    {"XPButton3Click", &TForm1::XPButton3Click},
    {"XPButton4Click", &TForm1::XPButton4Click},
    {"XPButton5Click", &TForm1::XPButton5Click},
    {"XPButton7Click", &TForm1::XPButton7Click},
    {"XPButton10Click", &TForm1::XPButton10Click},
    {"XPButton11Click", &TForm1::XPButton11Click},
    {"XPButton13Click", &TForm1::XPButton13Click},
}};

Handler handlerNamed(std::string_view name)
{
    for (const HandlerBinding &binding : kHandlers) {
        if (binding.name == name)
            return binding.handler;
    }
    Q_ASSERT_X(false, "handlerNamed", "lesson table names an unknown handler");
    return nullptr;
}

QString latin1(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void terminateApplication()
{
    QCoreApplication::exit(0);
}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kStoredCaption);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_client = new ClientArea;
    m_scrollArea->setWidget(m_client);
    setCentralWidget(m_scrollArea);

    // Stored order: creation, focus cycle and stacking all follow it.
    XPPanel1 = new XPPanel(m_client);
    XPPanel1->setObjectName(QStringLiteral("XPPanel1"));
    JvClock1 = new Clock(XPPanel1);
    JvClock1->setObjectName(QStringLiteral("JvClock1"));
    JvClock1->setGeometry(0, 0, 241, 33);
    RzToolbar1 = new Toolbar(m_client);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    m_client->setBars(RzToolbar1, XPPanel1);
    createPages();
    JvAnimTitle1 = new AnimTitle(this);
    JvAnimTitle1->setObjectName(QStringLiteral("JvAnimTitle1"));
    JvAnimTitle1->setTitle(kAnimatedTitle);
    JvAnimTitle1->setEnabled(true);
    JvBackground1 = new Background(this);
    JvBackground1->setObjectName(QStringLiteral("JvBackground1"));
    m_client->setBackground(JvBackground1);
    createMenu();
    FileRun1 = new lessons::FileRun(this);
    FileRun1->setObjectName(QStringLiteral("FileRun1"));

    // The restored rectangle: the stored client area at the top-left corner.
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    move(0, 0);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("JvMainMenu1"));
    N1 = bar->addMenu(QStringLiteral("ФАЙЛ"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(QStringLiteral("ВЫХОД"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = bar->addAction(QStringLiteral("О ПРОГРАММЕ"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = bar->addAction(QStringLiteral("ВЫХОД"));
    N4->setObjectName(QStringLiteral("N4"));
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    installXPMenu(bar);
}

void TForm1::createPages()
{
    RzPageControl1 = new PageControl(m_client);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setGeometry(kPageControlRect);
    RzPageControl1->setFont(designFont(u"Monotype Corsiva", 19, true, true));

    TabSheet1 = new TabSheet(QStringLiteral("Уроки к лаб. работам"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TabSheet(QStringLiteral("Уроки к курсовой работе"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    RzPageControl1->addPage(TabSheet1);
    RzPageControl1->addPage(TabSheet2);

    const QFont buttonFont = designFont(u"Monotype Corsiva", 19, true, true);
    auto addButtons = [&](TabSheet *sheet, auto places) {
        for (const ButtonPlace &place : places) {
            const lessons::LessonEntry *entry = lessons::findLesson(place.name);
            Q_ASSERT(entry);
            auto *button = new XPButton(entry->caption.toString(), sheet);
            button->setObjectName(latin1(place.name));
            button->setGeometry(place.rect);
            button->setFont(buttonFont);
            button->setFontColor(kButtonFontColor);
            button->setBackgroundColor(kPageColor);
            connect(button, &XPButton::clicked, this, handlerNamed(entry->handler));
        }
    };
    addButtons(TabSheet1, kLabButtons);
    addButtons(TabSheet2, kCourseButtons);

    RzPageControl1->setActivePageIndex(1);
}

void TForm1::FormCreate()
{
    m_folders = lessons::BaseFolders::forExecutable(lessons::ownExecutablePath());
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    // The main window stays on screen until the exit sequence.
    event->ignore();
}

void TForm1::FormClose()
{
    terminateApplication();
}

void TForm1::N2Click()
{
    terminateApplication();
}

void TForm1::N4Click()
{
    terminateApplication();
}

void TForm1::N3Click()
{
    if (m_form2)
        m_form2->showAbout();
}

void TForm1::launchLesson(const lessons::LessonEntry &entry)
{
    const QByteArray &base = entry.base == lessons::BaseFolder::Lessons ? m_folders.lessons
                                                                         : m_folders.courseWork;
    FileRun1->setFileName(base + QByteArray(entry.programPath.data(),
                                            static_cast<qsizetype>(entry.programPath.size())));
    FileRun1->execute();
}

void TForm1::launchLessonOf(std::string_view handler)
{
    // Handlers that serve two buttons find the same program under either.
    launchLesson(*lessons::findLessonByHandler(handler));
}

void TForm1::XPButton1Click() { launchLessonOf("XPButton1Click"); }
void TForm1::ur7Click() { launchLessonOf("ur7Click"); }
void TForm1::ur9Click() { launchLessonOf("ur9Click"); }
void TForm1::ur10Click() { launchLessonOf("ur10Click"); }
void TForm1::ur11Click() { launchLessonOf("ur11Click"); }
void TForm1::XPButton6Click() { launchLessonOf("XPButton6Click"); }
void TForm1::XPButton2Click() { launchLessonOf("XPButton2Click"); }
void TForm1::XPButton3Click() { launchLessonOf("XPButton3Click"); }
void TForm1::XPButton4Click() { launchLessonOf("XPButton4Click"); }
void TForm1::XPButton5Click() { launchLessonOf("XPButton5Click"); }
void TForm1::XPButton7Click() { launchLessonOf("XPButton7Click"); }
void TForm1::XPButton10Click() { launchLessonOf("XPButton10Click"); }
void TForm1::XPButton11Click() { launchLessonOf("XPButton11Click"); }
void TForm1::XPButton13Click() { launchLessonOf("XPButton13Click"); }

} // namespace ui
