#include "TextKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace zorvane {
namespace {

char32_t firstCharacter(const QString& text)
{
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

// The keys whose text Qt's edits and memos insert (QInputControl's rule),
// judged by the whole first character rather than its first UTF-16 unit.
bool typesText(const QKeyEvent& event)
{
    const auto text = event.text();
    if (text.isEmpty())
        return false;
    // Format characters (joiners, direction marks) come with Ctrl on some
    // keyboards; Qt takes them so only from the BMP.
    if (text.at(0).category() == QChar::Other_Format)
        return true;
    const char32_t character = firstCharacter(text);
    const auto modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return QChar::isPrint(character) || QChar::category(character) == QChar::Other_PrivateUse ||
           QChar::requiresSurrogates(character);
}

}  // namespace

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
    return typesText(event);
}

bool changesText(const QInputMethodEvent& event, bool hasSelection)
{
    return !event.commitString().isEmpty() || event.replacementLength() > 0 ||
           (hasSelection && !event.preeditString().isEmpty());
}

}  // namespace zorvane
