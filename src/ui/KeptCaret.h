#pragma once

#include <QString>

namespace zorvane {

// Where a caret at `caret` in `before` stands once the text has become
// `after` (the same record, read again after another program changed it):
// at the end if it was at the end, else beside the same characters, found
// from the start where the texts begin alike or from the end where they end
// alike; otherwise at the same place, within the new text.
int keptCaret(const QString& before, const QString& after, int caret);

}  // namespace zorvane
