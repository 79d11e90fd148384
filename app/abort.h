#pragma once

#include <exception>

namespace app {

// Thrown to leave a handler quietly: the application drops it without a box.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace app
