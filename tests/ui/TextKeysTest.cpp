/*
 * Checks changesText, which tells from an event alone whether a text control would change its text
 * for it. The first test compares key events with a written table; the other two also send events
 * to a real QLineEdit and QPlainTextEdit and compare the answer with what happened to the text.
 * The second argument differs by event: for a key it says whether the control is a memo, for an
 * input method event whether text is selected. The widgets need a QApplication to exist before
 * these tests run.
 */
#include "TextKeys.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace zorvane {
namespace {

TEST(TextKeysTest, KeysThatChangeText)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool inEdit;
        bool inMemo;
    };
    // Enter is the one row where edit and memo differ, as only a memo takes a line break. Ctrl+V
    // and Ctrl+X count as changes although their text is a control character, so the text alone
    // can't decide. Ctrl+Alt with a printable character is typing, while Ctrl+Shift is not. Key 0
    // in the last rows leaves the decision to the text.
    const Case cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", true, true},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", true, true},
        {"digit", Qt::Key_5, Qt::NoModifier, "5", true, true},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", true, true},
        {"accented", Qt::Key_Eacute, Qt::NoModifier, "é", true, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", true, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", true, true},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "", true, true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", true, true},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "\x18", true, true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", false, true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", false, false},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", false, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", false, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", false, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", false, false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", false, false},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", false, false},
        // Keys no accelerator claimed: Qt's edits type their text.
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "q", true, true},
        {"Meta+W", Qt::Key_W, Qt::MetaModifier, "w", true, true},
        {"AltGr as Ctrl+Alt", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "€", true, true},
        {"Ctrl+Shift+A", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "A", false, false},
        // Characters judged whole, by their code point.
        {"emoji", 0, Qt::NoModifier, QString::fromUcs4(U"\U0001F600"), true, true},
        {"letter outside the BMP", 0, Qt::NoModifier, QString::fromUcs4(U"\U00010428"), true, true},
        {"private use", 0, Qt::NoModifier, QString::fromUcs4(U"\uE000"), true, true},
        {"private use outside the BMP", 0, Qt::NoModifier, QString::fromUcs4(U"\U000F0000"), true, true},
        {"combining mark", 0, Qt::NoModifier, QString::fromUcs4(U"\u0301"), true, true},
        {"zero width joiner, even with Ctrl", 0, Qt::ControlModifier, QString::fromUcs4(U"\u200D"), true, true},
        {"lone high surrogate", 0, Qt::NoModifier, QString(QChar(0xD83D)), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(changesText(event, false), c.inEdit);
        EXPECT_EQ(changesText(event, true), c.inMemo);
    }
}

// Whatever character a key carries, and whatever modifiers it comes with:
// the key starts editing exactly when Qt's edit or memo would type it.
TEST(TextKeysTest, AKeyStartsEditingExactlyWhenQtWouldTypeItsText)
{
    const char32_t characters[] = {
        U'a', U'Z', U'5', U' ', U'~', U'\u00E9', U'\u00A0', U'\u00AD', U'\u0301', U'\u0378', U'\u200D',
        U'\u2028', U'\u2029', U'\uE000', U'\uFFFF', U'\U0001F600', U'\U00010428', U'\U000E0001',
        U'\U00050000', U'\U000F0000', U'\U0010FFFD', U'\u0001', U'\u001B', U'\u007F', U'\u0085', U'\r',
    };
    const Qt::KeyboardModifiers modifierSets[] = {
        Qt::NoModifier,
        Qt::ShiftModifier,
        Qt::ControlModifier,
        Qt::AltModifier,
        Qt::MetaModifier,
        Qt::KeypadModifier,
        Qt::ControlModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::KeypadModifier,
    };
    QLineEdit edit;
    QPlainTextEdit memo;
    // Tab then moves the focus instead of being typed, which is what the table above expects of a
    // memo.
    memo.setTabChangesFocus(true);
    for (const char32_t character : characters) {
        for (const auto modifiers : modifierSets) {
            const auto text = QString::fromUcs4(&character, 1);
            // Both numbers are hexadecimal: the letter a with Shift reads "61 with modifiers
            // 2000000".
            SCOPED_TRACE(QString::number(character, 16).toStdString() + " with modifiers " +
                         QString::number(modifiers.toInt(), 16).toStdString());
            QKeyEvent event(QEvent::KeyPress, 0, modifiers, text);
            // The text is put back for each combination; otherwise one typed character would make
            // the later comparisons see a change that their own key didn't cause.
            edit.setText("abc");
            QApplication::sendEvent(&edit, &event);
            EXPECT_EQ(changesText(event, false), edit.text() != "abc") << "in an edit";
            // The memo gets an event of its own, because the edit's handling may have altered the
            // accepted flag of the first.
            QKeyEvent again(QEvent::KeyPress, 0, modifiers, text);
            memo.setPlainText("abc");
            memo.moveCursor(QTextCursor::End);
            QApplication::sendEvent(&memo, &again);
            EXPECT_EQ(changesText(again, true), memo.toPlainText() != "abc") << "in a memo";
        }
    }
}

// An input method's event starts editing when Qt's edit or memo changes its
// text for it: a commit, a replacement, composing over a selection.
TEST(TextKeysTest, InputMethodEventsThatChangeText)
{
    struct Case {
        const char* name;
        QString preedit;
        QString commit;
        // The start of the replaced range is relative to the caret, so a negative value lies
        // before it.
        int replaceFrom;
        int replaceLength;
        bool hasSelection;
        bool changes;
    };
    // With the caret after "abc", replacing from -2 over 2 characters with nothing leaves "a", and
    // replacing from -1 over 1 with "x" gives "abx". Composing text isn't part of the control's
    // text, so it counts only when it pushes out a selection. A selection alone, with an empty
    // event, changes nothing.
    const Case cases[] = {
        {"commit", "", "a", 0, 0, false, true},
        {"commit outside the BMP", "", QString::fromUcs4(U"\U0001F600"), 0, 0, false, true},
        {"commit over a selection", "", "a", 0, 0, true, true},
        {"composing", "ka", "", 0, 0, false, false},
        {"composing over a selection", "ka", "", 0, 0, true, true},
        {"replacing text with nothing", "", "", -2, 2, false, true},
        {"replacing text with a commit", "", "x", -1, 1, false, true},
        {"nothing", "", "", 0, 0, true, false},
    };
    QLineEdit edit;
    QPlainTextEdit memo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call builds a new event, so changesText, the edit and the memo don't share one that
        // a control has already handled. The temporary pointer lives until sendEvent returns,
        // which is long enough because sendEvent delivers at once.
        const auto event = [&c] {
            auto event = std::make_unique<QInputMethodEvent>(c.preedit, QList<QInputMethodEvent::Attribute>());
            event->setCommitString(c.commit, c.replaceFrom, c.replaceLength);
            return event;
        };
        EXPECT_EQ(changesText(*event(), c.hasSelection), c.changes);

        edit.setText("abc");
        // This selects the "b". Without a selection the caret stays at the end, where setText put
        // it.
        if (c.hasSelection)
            edit.setSelection(1, 1);
        QApplication::sendEvent(&edit, event().get());
        EXPECT_EQ(edit.text() != "abc", c.changes) << "in an edit";

        memo.setPlainText("abc");
        auto cursor = memo.textCursor();
        // setPlainText leaves the memo's caret at the start, where a replacement from -2 would
        // find nothing before it. So the caret goes to 3, or the range from 1 to 2 selects the "b"
        // as in the edit.
        cursor.setPosition(c.hasSelection ? 1 : 3);
        cursor.setPosition(c.hasSelection ? 2 : 3, QTextCursor::KeepAnchor);
        // textCursor returned a copy, so the memo sees the new position only once it is set back.
        memo.setTextCursor(cursor);
        QApplication::sendEvent(&memo, event().get());
        EXPECT_EQ(memo.toPlainText() != "abc", c.changes) << "in a memo";
    }
}

}  // namespace
}  // namespace zorvane
