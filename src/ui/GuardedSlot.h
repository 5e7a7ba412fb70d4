#pragma once

#include "ErrorGuard.h"

namespace zorvane {

// The one adaptor for handlers connected to Qt signals (a menu item, a
// button, the timer, a page change): a failure is shown in the error box and
// never crosses Qt's signal dispatch.
template <class Receiver, class... Args>
auto guardedSlot(Receiver* receiver, void (Receiver::*handler)(Args...))
{
    return [receiver, handler](Args... arguments) {
        runGuarded([&] { (receiver->*handler)(arguments...); });
    };
}

template <class Function>
auto guardedSlot(Function function)
{
    return [function] { runGuarded(function); };
}

}  // namespace zorvane
