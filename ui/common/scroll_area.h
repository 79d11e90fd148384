#pragma once

#include <QScrollArea>

namespace ui {

// A frameless scroll area that sizes its widget to the viewport, never below the
// widget's minimum size, and shows or hides its scroll bars in the same step as
// the resize that needs it.
class ScrollArea : public QScrollArea {
    Q_OBJECT

public:
    struct Bars {
        bool horizontal = false;
        bool vertical = false;
    };
    // The bars that a viewport of `room`, less the room the bars take
    // (`barExtents`: the vertical bar's width, the horizontal one's height),
    // needs to show `content`.
    static Bars barsNeeded(QSize room, QSize content, QSize barExtents);

    explicit ScrollArea(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace ui
