#include "TextKeys.h"

#include <QKeyEvent>

namespace zorvane {

bool changesText(const QKeyEvent& event, bool multiline)
{
    const QKeySequence::StandardKey editing[] = {
        QKeySequence::Cut,           QKeySequence::Paste,           QKeySequence::Delete,
        QKeySequence::Backspace,     QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
    };
    for (auto key : editing) {
        if (event.matches(key))
            return true;
    }
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return multiline && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace zorvane
