#pragma once

#include <QString>

#include <functional>

namespace lessons {

// The one way a failure reaches the user: the application installs a reporter
// that shows the error box; without one the message is dropped.
using ErrorReporter = std::function<void(const QString &message)>;

void setErrorReporter(ErrorReporter reporter);
void reportError(const QString &message);

} // namespace lessons
