#pragma once

#include <QString>

#include <map>

namespace zorvane {

// A memo field's text as the memo's document holds it. The field ends its
// lines with CR LF, which become the document's line breaks ('\n' here). Each
// other character the document would take for a line break as well (a lone
// CR or LF, a paragraph separator U+2029, and the two characters Qt marks
// frames with) stands in it as a line separator U+2028, which shows as a line
// break too; the stand-in remembers the character, so that what nobody
// changed goes back into the field byte for byte.
struct MemoText {
    QString text;
    // The places of the stand-ins in `text`, and the characters they stand for.
    std::map<qsizetype, QChar> standIns;

    bool operator==(const MemoText&) const = default;
};

MemoText memoTextOf(const QString& fieldText);
QString fieldTextOf(const MemoText& memoText);

// What the user types or pastes is text in which every line separator is a
// paragraph separator, which the document takes as its own line break: the
// only line separators in a memo are then stored ones and stand-ins.
QString typedLineBreaks(QString text);

}  // namespace zorvane
