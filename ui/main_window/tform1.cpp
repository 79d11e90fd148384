/*
 * Builds the main window and turns its clicks into lesson starts, exits and a request for the
 * About window. The constructor puts the client area into a scroll area, adds the bars, pages and
 * menu, and finally works out the lesson folders that both launching and preparing read. A lesson
 * button's click reaches its handler, which looks up its own row in kLessonButtons and passes that
 * row's program to launchLesson; the single FileRun1 then starts it. Closing the window and both
 * exit entries end in terminateApplication.
 */
#include "ui/main_window/tform1.h"

#include "common/terminate_application.h"
#include "lessons/file_run.h"
#include "lessons/lesson_program.h"
#include "ui/common/fonts.h"
#include "ui/common/scroll_area.h"
#include "ui/common/window_memory.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/anim_title.h"
#include "ui/main_window/background.h"
#include "ui/main_window/client_area.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/lesson_buttons.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/toolbar.h"
#include "ui/main_window/xp_menu_style.h"
#include "ui/main_window/xp_panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>

#include <algorithm>
#include <string_view>
#include <utility>

namespace ui {

namespace {

// The opening part of kAnimatedTitle, up to the first letter after the comma; change the two
// together so that one stays a prefix of the other.
const QString kInitialCaption = QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", А");
const QString kAnimatedTitle
    = QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", АВТОР ТАЛЬМИРОВА Р.Д., КОРВЕЛЬ-2008");

constexpr QColor kButtonFontColor(0, 0, 255);

// Passes the length explicitly because a string_view need not end in a null character.
QString latin1(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The program of a handler's first row; ur7Click has two rows with one program.
const lessons::LessonProgram &programOf(void (TForm1::*handler)())
{
    // The handler's address is the search key, so a handler passed here must have a row in the
    // table: Q_ASSERT checks this in debug builds only, and the row is dereferenced right after.
    const auto row = std::ranges::find(kLessonButtons, handler, &LessonButton::handler);
    Q_ASSERT(row != kLessonButtons.end());
    return row->program;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kInitialCaption);
    // First, so that the pages are mapped while the rest is built.
    prepareWindowMemory(this);

    m_scrollArea = new ScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ScrollArea"));
    m_client = new ClientArea;
    // The scroll area takes ownership of the client area, which is why that was created without a
    // parent.
    m_scrollArea->setWidget(m_client);
    setCentralWidget(m_scrollArea);

    // Creation order: the focus cycle and stacking follow it.
    XPPanel1 = new XPPanel(m_client);
    XPPanel1->setObjectName(QStringLiteral("XPPanel1"));
    JvClock1 = new Clock(XPPanel1);
    JvClock1->setObjectName(QStringLiteral("JvClock1"));
    JvClock1->setGeometry(QRect(QPoint(0, 0), Clock::kBoxSize));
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
    // Must come before the resize below, which adds the menu bar's height: with a hint of 24 the
    // window becomes 1440 by 844, leaving 820 for the client area.
    createMenu();
    FileRun1 = new lessons::FileRun(this);
    FileRun1->setObjectName(QStringLiteral("FileRun1"));
    // From the click until the lesson's first window, over every window of ours.
    connect(FileRun1, &lessons::FileRun::busyChanged, this, [](bool busy) {
        // Qt keeps override cursors on a stack, so each busy=true must be matched by one
        // busy=false, or the busy cursor stays.
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    // The restored rectangle: a client area of kClientSize at the top-left corner.
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    move(0, 0);

    // Fills m_folders, which prepareLessons and launchLesson need.
    FormCreate();
}

// Nothing is deleted by hand: the components belong to the window through Qt's parent chain.
TForm1::~TForm1() = default;

QWidget *TForm1::showAtStart(StartupHandover handover)
{
    // Handed over before the window is shown, so that the first paint already finds the
    // photograph's work.
    JvBackground1->takeStartupWork(std::move(handover));
    showMaximized();
    // Drawn while the window manager places the window: the first use of the
    // captions' face is the slowest part of the first frame.
    QMetaObject::invokeMethod(RzPageControl1, &PageControl::prepareLook, Qt::QueuedConnection);
    return m_client;
}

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
    RzPageControl1->setGeometry(ClientArea::kPageControlRect);
    // The tabs and the buttons share one face.
    const QFont corsiva = designFont(u"Monotype Corsiva", 19, true, true);
    RzPageControl1->setFont(corsiva);

    TabSheet1 = new TabSheet(QStringLiteral("Уроки к лаб. работам"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TabSheet(QStringLiteral("Уроки к курсовой работе"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The order of adding fixes the indexes: TabSheet1 is page 0, TabSheet2 page 1. The loop below
    // picks a button's page by casting row.page to such an index, so both pages must be in place
    // first.
    RzPageControl1->addPage(TabSheet1);
    RzPageControl1->addPage(TabSheet2);

    for (const LessonButton &row : kLessonButtons) {
        auto *button = new XPButton(row.caption.toString(), RzPageControl1->page(static_cast<int>(row.page)));
        button->setObjectName(latin1(row.name));
        button->setGeometry(row.rect);
        button->setFont(corsiva);
        button->setFontColor(kButtonFontColor);
        button->setBackgroundColor(PageControl::kPageColor);
        connect(button, &XPButton::clicked, this, row.handler);
    }

    // Opens on TabSheet2.
    RzPageControl1->setActivePageIndex(1);
}

void TForm1::FormCreate()
{
    m_folders = lessons::BaseFolders::forExecutable(lessons::ownExecutablePath());
}

// An accepted close event would make Qt hide the window, hence the ignore after FormClose.
void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    // The main window stays on screen until the exit sequence.
    event->ignore();
}

void TForm1::FormClose()
{
    common::terminateApplication();
}

void TForm1::N2Click()
{
    common::terminateApplication();
}

void TForm1::N4Click()
{
    common::terminateApplication();
}

// Only passes the request on; whoever connects to aboutRequested shows the window.
void TForm1::N3Click()
{
    emit aboutRequested();
}

// Takes one path per table row, so a program shared by two rows is listed twice. The paths come
// from the same programFile call as in launchLesson, so they match those started later.
void TForm1::prepareLessons()
{
    QByteArrayList programs;
    for (const LessonButton &row : kLessonButtons)
        programs.append(lessons::programFile(m_folders, row.program));
    FileRun1->prepare(programs);
}

// The file name must be set before execute; FileRun1 is shared, so each launch replaces the name
// left by the previous one.
void TForm1::launchLesson(const lessons::LessonProgram &program)
{
    FileRun1->setFileName(lessons::programFile(m_folders, program));
    FileRun1->execute();
}

// Each handler here passes its own address to programOf; a copied handler that keeps the old
// address would start the other lesson.
void TForm1::XPButton1Click()
{
    launchLesson(programOf(&TForm1::XPButton1Click));
}
// Two buttons arrive here and the lookup stops at the first row, which works only while both rows
// name the same program.
void TForm1::ur7Click()
{
    launchLesson(programOf(&TForm1::ur7Click));
}
void TForm1::ur9Click()
{
    launchLesson(programOf(&TForm1::ur9Click));
}
void TForm1::ur10Click()
{
    launchLesson(programOf(&TForm1::ur10Click));
}
void TForm1::ur11Click()
{
    launchLesson(programOf(&TForm1::ur11Click));
}
void TForm1::XPButton6Click()
{
    launchLesson(programOf(&TForm1::XPButton6Click));
}
void TForm1::XPButton2Click()
{
    launchLesson(programOf(&TForm1::XPButton2Click));
}
void TForm1::XPButton3Click()
{
    launchLesson(programOf(&TForm1::XPButton3Click));
}
void TForm1::XPButton4Click()
{
    launchLesson(programOf(&TForm1::XPButton4Click));
}
void TForm1::XPButton5Click()
{
    launchLesson(programOf(&TForm1::XPButton5Click));
}
void TForm1::XPButton7Click()
{
    launchLesson(programOf(&TForm1::XPButton7Click));
}
void TForm1::XPButton10Click()
{
    launchLesson(programOf(&TForm1::XPButton10Click));
}
void TForm1::XPButton11Click()
{
    launchLesson(programOf(&TForm1::XPButton11Click));
}
// There is no handler named after XPButton12, whose clicks go to XPButton6Click.
void TForm1::XPButton13Click()
{
    launchLesson(programOf(&TForm1::XPButton13Click));
}

} // namespace ui
