#pragma once

#include <QFocusEvent>

namespace zorvane {

// Focus that goes to another control of the window, not to another window or a popup.
inline bool movesWithinWindow(const QFocusEvent& event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

}  // namespace zorvane
