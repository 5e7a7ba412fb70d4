#pragma once

class QInputMethodEvent;
class QKeyEvent;

namespace zorvane {

// Whether the key would change the text of an edit (or, `multiline`, of a
// memo, where Enter starts a new line): the keys that start automatic editing.
// A key that carries text counts exactly when Qt's text widgets type it,
// each character judged whole, by its code point.
bool changesText(const QKeyEvent& event, bool multiline);

// Whether an input method's event changes the text: it commits text,
// replaces some, or starts composing over a selection, which it removes.
bool changesText(const QInputMethodEvent& event, bool hasSelection);

}  // namespace zorvane
