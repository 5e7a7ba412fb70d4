#pragma once

#include <QString>
#include <QStringView>

namespace zorvane {

// The number of characters (code points) in the text, as the table counts a
// field's width: a surrogate pair is one, and so is a lone surrogate.
qsizetype characterCount(QStringView text);

// A text cut to a number of characters, and the caret in it.
struct LimitedText {
    QString text;
    qsizetype caret = 0;
};

// The text with no more than `maximum` characters: those that stand just
// before the caret go first, the end of what was typed or pasted there, then
// any still too many from the end. A surrogate pair goes whole or stays whole.
LimitedText limitedText(const QString& text, qsizetype caret, qsizetype maximum);

}  // namespace zorvane
