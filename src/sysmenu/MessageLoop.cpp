#include "MessageLoop.h"

namespace zorvane::sysmenu {

bool MessageLoop::preview(Message& message) const
{
    bool handled = false;
    if (onMessage_)
        onMessage_(message, handled);
    return handled;
}

MessageLoop& applicationMessages()
{
    static MessageLoop loop;
    return loop;
}

}  // namespace zorvane::sysmenu
