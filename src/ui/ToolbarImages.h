#pragma once

#include <QIcon>
#include <QList>

namespace zorvane {

// The tool bar's 11 pictures of 16 x 16 pixels, numbered 0 to 10: the
// desktop theme's icons where it has them, simple drawings of ours otherwise.
QList<QIcon> toolbarImageList();

// The program's icon, also shown by the About box.
QIcon programIcon();

}  // namespace zorvane
