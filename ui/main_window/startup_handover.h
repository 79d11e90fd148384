#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <future>

namespace ui {

// What start-up hands the main window (TForm1::showAtStart): work begun
// beside the GUI thread before the window existed. Either part may be empty;
// the window then does that work itself. The jobs behind them are listed
// with the start-up thread (app/startup_work.h).
struct StartupHandover {
    // The background photograph, decoded, or its error: the first paint takes
    // it rather than decoding the photograph.
    std::shared_future<QImage> photo;
    // Without a photograph: begins that photograph's decoding and stretch to a
    // size in device pixels beside the GUI thread, for the paints after the
    // first to copy; an invalid future when it can't. The first paint then
    // draws the photograph as it is decoded.
    std::function<std::future<QImage>(QSize pixels)> stretch;
};

} // namespace ui
