#include "FocusReason.h"
#include "DBMemo.h"

#include "TextKeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace zorvane {

QString fieldTextOf(const QString& memoText)
{
    auto text = memoText;
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString memoTextOf(const QString& fieldText)
{
    auto text = fieldText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

DBMemo::DBMemo(DataSource& source, const QString& fieldName, QWidget* parent)
    : QPlainTextEdit(parent)
    , binding_(source, fieldName)
{
    source.attach(this);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Always on, so the width lines are laid out in does not depend on the text's length.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            binding_.markTyped();
    });
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::currentRecordChanged,
                        &DataSource::editStateChanged})
        connect(&source, signal, this, &DBMemo::showField);
    connect(&source, &DataSource::fieldWritten, this, [this](const QString& name) {
        if (name.compare(binding_.fieldName(), Qt::CaseInsensitive) == 0)
            showField();
    });
    showField();
}

DBMemo::~DBMemo() { binding_.source().detach(this); }

void DBMemo::showField()
{
    const auto stored = memoTextOf(binding_.storedText());
    if (toPlainText() != stored || binding_.pending()) {
        showing_ = true;
        setPlainText(stored);
        showing_ = false;
    }
    binding_.markShown();
}

void DBMemo::handOver() { binding_.handOver(fieldTextOf(toPlainText()), this); }

bool DBMemo::takeFocus()
{
    if (!isVisible() || !isEnabled())
        return false;
    setFocus();
    return true;
}

qreal DBMemo::lineWidth() const { return viewport()->width() - 2 * document()->documentMargin(); }

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        showField();
        event->ignore();
        return;
    }
    if (changesText(*event, true) && !binding_.source().beginChange()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !binding_.source().beginChange()) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (binding_.source().beginChange())
        QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::dropEvent(QDropEvent* event)
{
    if (!binding_.source().beginChange()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!movesWithinWindow(*event))
        return;
    handOver();
}

void DBMemo::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_.source(),
                 {textCursor().hasSelection(), document()->isUndoAvailable(), document()->isRedoAvailable(),
                  [this] { undo(); }, [this] { redo(); }, [this] { cut(); }, [this] { copy(); },
                  [this] { paste(); }, [this] { textCursor().removeSelectedText(); }, [this] { selectAll(); }});
}

}  // namespace zorvane
