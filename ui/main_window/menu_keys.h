#pragma once

#include <QObject>

class QAction;
class QMenuBar;

namespace ui {

// Keeps the captions of one menu bar and its drop-downs free of accelerator
// markers, whoever adds them, and lets F10 reach the bar as Alt alone does.
class MenuKeys : public QObject {
    Q_OBJECT

public:
    explicit MenuKeys(QMenuBar *menuBar);

    // Strips the menu's captions now and whenever an action is added or changed.
    void watch(QWidget *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void strip(QAction *action);
    void toggleKeyboardNavigation();

    QMenuBar *m_menuBar;
};

// The caption without accelerator markers; "&&", a literal ampersand, stays.
QString withoutMnemonics(const QString &caption);

} // namespace ui
