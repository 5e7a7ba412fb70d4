#include "DBEdit.h"

#include "KeptCaret.h"
#include "UpperCaseValidator.h"

#include <QContextMenuEvent>

#include <algorithm>

namespace zorvane {
namespace {

constexpr int unlimitedLength = 32767;

}  // namespace

DBEdit::DBEdit(DataSource& source, const QString& fieldName, QWidget* parent)
    : BoundTextControl(source, fieldName, false, parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.markTyped(); });
    followField();
}

void DBEdit::setUpperCase(bool upper) { setValidator(upper ? new UpperCaseValidator(this) : nullptr); }

void DBEdit::showField()
{
    const int width = binding_.width();
    const auto stored = binding_.storedText();
    const auto shown = text();
    const int caret = cursorPosition();
    // Longer values written by other programs are still shown whole.
    const int maximum = width > 0 ? std::max<int>(width, stored.size()) : unlimitedLength;
    if (maxLength() != maximum)
        setMaxLength(maximum);  // which resets the caret and selection
    if (shown != stored || binding_.pending()) {
        setText(stored);
        // Another record is shown from its start; the same one read again keeps the caret.
        setCursorPosition(binding_.showsSameRecord() ? keptCaret(shown, stored, caret) : 0);
    }
    binding_.markShown();
}

void DBEdit::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_.source(),
                 {hasSelectedText(), isUndoAvailable(), isRedoAvailable(), [this] { undo(); }, [this] { redo(); },
                  [this] { cut(); }, [this] { copy(); }, [this] { paste(); }, [this] { del(); },
                  [this] { selectAll(); }});
}

}  // namespace zorvane
