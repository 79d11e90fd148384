#pragma once

#include <QString>

#include <functional>

class QObject;

namespace common {

// A failure the user cannot fix reaches them one way: the error box, once per
// failure, with the system's or the library's text. The launcher and the
// windows call reportError; nothing prints to stderr and nothing fails
// without a word. The application installs the reporter that shows the box;
// without one the message is dropped.
using ErrorReporter = std::function<void(const QString &message)>;

// Returns the reporter it replaces.
ErrorReporter setErrorReporter(ErrorReporter reporter);
// Returns once the reporter has: the application's runs a modal box, with an
// event loop of its own, until the user closes it. For the GUI thread only;
// another thread reports later, with a context that lives in the GUI thread.
void reportError(const QString &message);
// Reports once the event loop gets to it, unless context is gone by then: a
// modal error box must not open in the middle of a paint, nor before the loop runs.
void reportErrorLater(QObject *context, const QString &message);

} // namespace common
