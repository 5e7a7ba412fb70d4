#include "DBMemo.h"

#include "FocusFrame.h"
#include "KeptCaret.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

namespace zorvane {
namespace {

// The character format property by which a stand-in keeps the character it
// stands for; undo and redo bring it back with the stand-in.
constexpr int standsFor = QTextFormat::UserProperty + 1;

}  // namespace

DBMemo::DBMemo(DataSource& source, const QString& fieldName, QWidget* parent)
    : BoundTextControl(source, fieldName, true, parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Always on, so the width lines are laid out in does not depend on the text's length.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    new FocusFrame(*this);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            binding_.markTyped();
    });
    followField();
}

void DBMemo::showField()
{
    const auto stored = binding_.storedText();
    const auto shown = shownText();
    if (fieldTextOf(shown) != stored || binding_.pending()) {
        const auto memoText = memoTextOf(stored);
        const auto caret = textCursor();
        const int scrolled = verticalScrollBar()->value();
        show(memoText);
        if (binding_.showsSameRecord())
            keepCaret(shown.text, memoText.text, caret, scrolled);
    }
    binding_.markShown();
}

void DBMemo::show(const MemoText& memoText)
{
    showing_ = true;
    // setPlainText gives the whole text the format at the caret, which may be a stand-in's.
    auto caret = textCursor();
    caret.clearSelection();
    caret.setCharFormat(QTextCharFormat());
    setTextCursor(caret);
    setPlainText(memoText.text);
    if (!memoText.standIns.empty()) {
        // Marking the stand-ins is part of showing the text, not a step to undo.
        const bool undoRedo = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        QTextCursor cursor(document());
        for (const auto& [at, character] : memoText.standIns) {
            cursor.setPosition(static_cast<int>(at));
            cursor.setPosition(static_cast<int>(at) + 1, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setProperty(standsFor, QString(character));
            cursor.mergeCharFormat(format);
        }
        document()->setUndoRedoEnabled(undoRedo);
    }
    showing_ = false;
}

// Typed text takes on the format of the character before it, stand-in or
// not; only line separators, which are never typed, count as stand-ins.
MemoText DBMemo::shownText() const
{
    MemoText shown;
    const auto first = document()->begin();
    for (auto block = first; block.isValid(); block = block.next()) {
        if (block != first)
            shown.text += QLatin1Char('\n');
        for (auto fragments = block.begin(); !fragments.atEnd(); ++fragments) {
            const auto fragment = fragments.fragment();
            const auto text = fragment.text();
            const auto standsForText = fragment.charFormat().property(standsFor).toString();
            for (qsizetype at = 0; !standsForText.isEmpty() && at < text.size(); ++at) {
                if (text.at(at) == QChar::LineSeparator)
                    shown.standIns.emplace(shown.text.size() + at, standsForText.at(0));
            }
            shown.text += text;
        }
    }
    return shown;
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

QString DBMemo::typedText() const { return fieldTextOf(shownText()); }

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
    if (!binding_.beginChange())
        return;
    // A plain text memo takes only the text of what is pasted or dropped.
    QMimeData text;
    text.setText(typedLineBreaks(source->text()));
    QPlainTextEdit::insertFromMimeData(&text);
}

// Shift+Enter, and a key that types a line separator, would put one into the
// document that could pass for a stand-in: they start a new line as Enter does.
void DBMemo::keyPressEvent(QKeyEvent* event)
{
    const bool lineSeparator = event->matches(QKeySequence::InsertLineSeparator);
    const auto text = typedLineBreaks(event->text());
    if (!lineSeparator && text == event->text()) {
        BoundTextControl::keyPressEvent(event);
        return;
    }
    const auto modifiers = lineSeparator ? event->modifiers() & ~Qt::ShiftModifier : event->modifiers();
    QKeyEvent newLine(event->type(), event->key(), modifiers, text, event->isAutoRepeat(), event->count());
    BoundTextControl::keyPressEvent(&newLine);
    event->setAccepted(newLine.isAccepted());
}

// The same for what an input method commits.
void DBMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const auto commit = typedLineBreaks(event->commitString());
    if (commit == event->commitString()) {
        BoundTextControl::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent newLines(event->preeditString(), event->attributes());
    newLines.setCommitString(commit, event->replacementStart(), event->replacementLength());
    BoundTextControl::inputMethodEvent(&newLines);
    event->setAccepted(newLines.isAccepted());
}

void DBMemo::contextMenuEvent(QContextMenuEvent* event)
{
    execEditMenu(this, event->globalPos(), binding_,
                 {textCursor().hasSelection(), document()->isUndoAvailable(), document()->isRedoAvailable(),
                  [this] { undo(); }, [this] { redo(); }, [this] { cut(); }, [this] { copy(); },
                  [this] { paste(); }, [this] { textCursor().removeSelectedText(); }, [this] { selectAll(); }});
}

}  // namespace zorvane
