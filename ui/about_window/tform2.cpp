#include "ui/about_window/tform2.h"

#include "ui/common/xp_button.h"

#include <QCloseEvent>

namespace ui {

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("О программе"));
    resize(515, 522);
    XPButton1 = new XPButton(QStringLiteral("Закрыть"), this);
    XPButton1->setObjectName(QStringLiteral("XPButton1"));
    XPButton1->setGeometry(152, 464, 201, 49);
    connect(XPButton1, &XPButton::clicked, this, &TForm2::XPButton1Click);
}

void TForm2::showAbout()
{
    show();
    raise();
    activateWindow();
}

void TForm2::XPButton1Click()
{
    hide();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

} // namespace ui
