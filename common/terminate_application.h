#pragma once

namespace common {

// The program's one way to end, for the menu, the main window's close and the
// ending signals: ends the message loop with exit code 0, after which the
// application object runs its exit sequence. Closes and hides nothing itself.
void terminateApplication();

} // namespace common
