#include "DBEdit.h"

#include "BoundEditValidator.h"
#include "KeptCaret.h"
#include "LimitedText.h"

#include <QContextMenuEvent>

#include <algorithm>
#include <limits>

namespace zorvane {

DBEdit::DBEdit(DataSource& source, const QString& fieldName, QWidget* parent)
    : BoundTextControl(source, fieldName, false, parent)
    , validator_(new BoundEditValidator(this))
{
    // The validator keeps the width, in characters; the edit would count UTF-16 units.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(validator_);
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.markTyped(); });
    followField();
}

void DBEdit::setUpperCase(bool upper) { validator_->setUpperCase(upper); }

void DBEdit::showField()
{
    const auto width = binding_.width();
    const auto stored = binding_.storedText();
    const auto shown = text();
    const int caret = cursorPosition();
    // Longer values written by other programs are still shown whole.
    validator_->setMaximum(width > 0 ? std::max(qsizetype(width), characterCount(stored)) : 0);
    if (shown != stored || binding_.pending()) {
        setText(stored);
        // Another record is shown from its start; the same one read again keeps the caret.
        setCursorPosition(binding_.showsSameRecord() ? keptCaret(shown, stored, caret) : 0);
    }
    binding_.markShown();
}

void DBEdit::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_,
                 {hasSelectedText(), isUndoAvailable(), isRedoAvailable(), [this] { undo(); }, [this] { redo(); },
                  [this] { cut(); }, [this] { copy(); }, [this] { paste(); }, [this] { del(); },
                  [this] { selectAll(); }});
}

}  // namespace zorvane
