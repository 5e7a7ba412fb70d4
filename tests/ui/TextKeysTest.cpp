#include "TextKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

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
        {"Alt+P", Qt::Key_P, Qt::AltModifier, "p", false, false},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(changesText(event, false), c.inEdit);
        EXPECT_EQ(changesText(event, true), c.inMemo);
    }
}

}  // namespace
}  // namespace zorvane
