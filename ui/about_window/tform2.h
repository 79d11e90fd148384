#pragma once

#include <QWidget>

namespace ui {

class XPButton;

// The About window: photograph, course title, author and institution, and a
// close button that only hides it.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Shows the window (centred on the desktop the first time), raises and
    // activates it; the same call whether it is hidden or shown.
    void showAbout();

    XPButton *XPButton1 = nullptr;

public slots:
    void XPButton1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace ui
