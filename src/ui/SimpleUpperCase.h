#pragma once

#include <QString>

namespace zorvane {

// Each character in capitals by its one-to-one case mapping, the same in
// every locale: the text keeps its length, order and characters that have no
// such capital (ß, ligatures), so a caret within it stays where it was.
QString simpleUpperCase(const QString& text);

}  // namespace zorvane
