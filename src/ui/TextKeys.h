#pragma once

class QKeyEvent;

namespace zorvane {

// Whether the key would change the text of an edit (or, `multiline`, of a
// memo, where Enter starts a new line): the keys that start automatic editing.
bool changesText(const QKeyEvent& event, bool multiline);

}  // namespace zorvane
