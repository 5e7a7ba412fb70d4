#include "FocusReason.h"
#include "DBEdit.h"

#include "TextKeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QValidator>

namespace zorvane {
namespace {

constexpr int unlimitedLength = 32767;

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

DBEdit::DBEdit(DataSource& source, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent)
    , binding_(source, fieldName)
{
    source.attach(this);
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.markTyped(); });
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::currentRecordChanged,
                        &DataSource::editStateChanged})
        connect(&source, signal, this, &DBEdit::showField);
    connect(&source, &DataSource::fieldWritten, this, [this](const QString& name) {
        if (name.compare(binding_.fieldName(), Qt::CaseInsensitive) == 0)
            showField();
    });
    showField();
}

DBEdit::~DBEdit() { binding_.source().detach(this); }

void DBEdit::setUpperCase(bool upper)
{
    setValidator(upper ? new UpperCaseValidator(this) : nullptr);
}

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

bool DBEdit::takeFocus()
{
    if (!isVisible() || !isEnabled())
        return false;
    setFocus();
    return true;
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        showField();
        event->ignore();  // the window may still want its Escape
        return;
    }
    if (changesText(*event, false) && !binding_.source().beginChange()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !binding_.source().beginChange()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void DBEdit::dropEvent(QDropEvent* event)
{
    if (!binding_.source().beginChange()) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!movesWithinWindow(*event))
        return;
    handOver();
}

void DBEdit::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_.source(),
                 {hasSelectedText(), isUndoAvailable(), isRedoAvailable(),
                  [this] { undo(); }, [this] { redo(); }, [this] { cut(); }, [this] { copy(); },
                  [this] { paste(); }, [this] { del(); }, [this] { selectAll(); }});
}

}  // namespace zorvane
