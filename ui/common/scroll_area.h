#pragma once

#include <QScrollArea>

namespace ui {

// A scroll area whose widget is never smaller than its minimum size, with
// frameless scroll bars shown in the same step as the resize that needs them.
class ScrollArea : public QScrollArea {
    Q_OBJECT

public:
    struct Bars {
        bool horizontal = false;
        bool vertical = false;
        bool operator==(const Bars &) const = default;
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
