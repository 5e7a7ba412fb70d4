#pragma once

#include <QIcon>
#include <QList>

namespace zorvane {

// The tool bar's 11 pictures of 16 x 16 pixels, numbered 0 to 10: the
// desktop theme's icons where it has them, otherwise our SVG pictures, in
// mid tones inside outlines of the palette's button text colour, so that
// they read on a light and on a dark tool bar alike.
QList<QIcon> toolbarImageList();

// The program's icon, the same the desktop shows: the window icon, the window
// menu button and the About box.
QIcon programIcon();

}  // namespace zorvane
