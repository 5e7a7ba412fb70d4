#pragma once

#include <QMargins>

class QWidget;

namespace zorvane {

// The frame a window manager drew around a top-level window, as it says now
// (none without a window manager). On X11 that is the window's
// _NET_FRAME_EXTENTS: Qt keeps a copy taken at the window's last move, which
// may date from before the window was framed.
QMargins windowFrameMargins(const QWidget& window);

}  // namespace zorvane
