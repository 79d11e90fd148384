#pragma once

#include <QCoreApplication>

#include <utility>

namespace lessons {

// The one object that make() returns, made on first use and deleted first thing
// in the application object's destructor, while the event dispatcher that its
// notifiers and timers are registered with still exists: a function-local
// static object would be destroyed only after that dispatcher.
template <typename T, typename Make> T &applicationSingleton(Make make)
{
    static T *object = nullptr;
    if (!object) {
        object = make();
        qAddPostRoutine([] { delete std::exchange(object, nullptr); });
    }
    return *object;
}

} // namespace lessons
