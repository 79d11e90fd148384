#pragma once

#include "lessons/base_folders.h"
#include "ui/main_window/startup_handover.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QScrollArea;

namespace lessons {
class FileRun;
struct LessonProgram;
} // namespace lessons

namespace ui {

class AnimTitle;
class Background;
class ClientArea;
class Clock;
class PageControl;
class TabSheet;
class Toolbar;
class XPButton;
class XPPanel;

// The main window: the menu, the toolbar strip, the two pages of lesson
// buttons over the background photograph, and the clock in the bottom panel.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize kClientSize {1440, 820};

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    const lessons::BaseFolders &baseFolders() const { return m_folders; }

    // Start-up's one way in: shows the window maximised for the first time
    // with what start-up began for it, and returns the widget whose first
    // paint completes the first frame.
    QWidget *showAtStart(StartupHandover handover);

    // Once the first frame is on screen: the lessons' programs are made
    // ready to start (for a course of Windows lessons, Wine in the background).
    void prepareLessons();

public slots:
    void FormCreate();
    void FormClose();
    void N2Click();
    void N3Click();
    void N4Click();

    // The lesson buttons' handlers, bound in kLessonButtons (lesson_buttons.h).
    // Some are named after another button than the one they serve:
    void XPButton1Click();
    void ur7Click(); // "Урок 2" (XPButton8) and "Урок 7" (ur7)
    void ur9Click(); // "Урок 3" (XPButton9)
    void ur10Click(); // "Урок 4" (ur4)
    void ur11Click(); // "Урок 5" (ur5)
    void XPButton6Click(); // "Урок 6" (XPButton12)
    void XPButton2Click();
    void XPButton3Click();
    void XPButton4Click();
    void XPButton5Click();
    void XPButton7Click();
    void XPButton10Click();
    void XPButton11Click();
    void XPButton13Click();

signals:
    // "О ПРОГРАММЕ" was chosen: the About window is to be shown.
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void createPages();
    void launchLesson(const lessons::LessonProgram &program);

    // Components: set once in the constructor; outside code and tests find
    // them by their object names.
    XPPanel *XPPanel1 = nullptr;
    Clock *JvClock1 = nullptr;
    Toolbar *RzToolbar1 = nullptr;
    PageControl *RzPageControl1 = nullptr;
    TabSheet *TabSheet1 = nullptr;
    TabSheet *TabSheet2 = nullptr;
    AnimTitle *JvAnimTitle1 = nullptr;
    Background *JvBackground1 = nullptr;
    QMenu *N1 = nullptr; // "ФАЙЛ", the menu that holds N2
    QAction *N2 = nullptr; // "ФАЙЛ" > "ВЫХОД"
    QAction *N3 = nullptr; // "О ПРОГРАММЕ" on the menu bar
    QAction *N4 = nullptr; // "ВЫХОД" on the menu bar
    lessons::FileRun *FileRun1 = nullptr;

    QScrollArea *m_scrollArea = nullptr;
    ClientArea *m_client = nullptr;
    lessons::BaseFolders m_folders;
};

} // namespace ui
