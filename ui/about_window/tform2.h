#pragma once

#include <QWidget>

class QScrollArea;

namespace ui {

class RaisedLabel;
class ThumbImage;
class XPButton;

// The About window: photograph, course title, author, and a close button that
// only hides it. One instance lives for the whole run; closing never destroys it.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Shows the window (centred on the desktop the first time, where it was
    // last hidden afterwards), raises and activates it; the same call whether
    // it is hidden or shown.
    void showAbout();

public slots:
    void XPButton1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeAbout();
    void followActiveMonitor();
    void fitOuterSizeToFrame();
    void layOutPicture();

    // Components: set once in the constructor; outside code and tests find
    // them by their object names.
    ThumbImage *JvThumbImage1 = nullptr;
    RaisedLabel *RzLabel1 = nullptr;
    RaisedLabel *RzLabel2 = nullptr;
    XPButton *XPButton1 = nullptr;

    QScrollArea *m_scrollArea = nullptr;
    bool m_placed = false;
    bool m_fittedToFrame = false;
    Qt::WindowStates m_hiddenState = Qt::WindowNoState;
};

} // namespace ui
