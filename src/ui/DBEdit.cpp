#include "DBEdit.h"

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
    // Longer values written by other programs are still shown whole.
    const int maximum = width > 0 ? std::max<int>(width, stored.size()) : unlimitedLength;
    if (maxLength() != maximum)
        setMaxLength(maximum);  // which resets the caret and selection
    if (text() != stored || binding_.pending()) {
        setText(stored);
        setCursorPosition(0);  // show a long value from its start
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
