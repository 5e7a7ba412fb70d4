#include "DBMemo.h"

#include "KeptCaret.h"

#include <QContextMenuEvent>
#include <QScrollBar>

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
    : BoundTextControl(source, fieldName, true, parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Always on, so the width lines are laid out in does not depend on the text's length.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            binding_.markTyped();
    });
    followField();
}

void DBMemo::showField()
{
    const auto stored = memoTextOf(binding_.storedText());
    const auto shown = toPlainText();
    if (shown != stored || binding_.pending()) {
        const auto caret = textCursor();
        const int scrolled = verticalScrollBar()->value();
        showing_ = true;
        setPlainText(stored);
        showing_ = false;
        if (binding_.showsSameRecord())
            keepCaret(shown, stored, caret, scrolled);
    }
    binding_.markShown();
}

void DBMemo::keepCaret(const QString& before, const QString& after, const QTextCursor& caret, int scrolled)
{
    auto kept = textCursor();
    kept.setPosition(keptCaret(before, after, caret.anchor()));
    kept.setPosition(keptCaret(before, after, caret.position()), QTextCursor::KeepAnchor);
    setTextCursor(kept);
    verticalScrollBar()->setValue(scrolled);
    ensureCursorVisible();
}

QString DBMemo::typedText() const { return fieldTextOf(toPlainText()); }

// From the memo's own size, not its viewport's: a memo on a page never shown
// has not laid its viewport out yet.
qreal DBMemo::lineWidth() const
{
    const bool scrollBar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const int viewportWidth = contentsRect().width() - (scrollBar ? verticalScrollBar()->sizeHint().width() : 0);
    return viewportWidth - 2 * document()->documentMargin();
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (binding_.source().beginChange())
        QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_.source(),
                 {textCursor().hasSelection(), document()->isUndoAvailable(), document()->isRedoAvailable(),
                  [this] { undo(); }, [this] { redo(); }, [this] { cut(); }, [this] { copy(); },
                  [this] { paste(); }, [this] { textCursor().removeSelectedText(); }, [this] { selectAll(); }});
}

}  // namespace zorvane
