#include "MemoText.h"

namespace zorvane {
namespace {

constexpr QChar lineBreak = QLatin1Char('\n');
constexpr QChar carriageReturn = QLatin1Char('\r');

// The characters QTextCursor::insertText begins a new block at.
bool breaksBlock(QChar character)
{
    return character == carriageReturn || character == lineBreak || character == QChar::ParagraphSeparator ||
           character == QChar(0xFDD0) || character == QChar(0xFDD1);
}

}  // namespace

MemoText memoTextOf(const QString& fieldText)
{
    MemoText memo;
    memo.text.reserve(fieldText.size());
    for (qsizetype at = 0; at < fieldText.size(); ++at) {
        const QChar character = fieldText.at(at);
        if (character == carriageReturn && at + 1 < fieldText.size() && fieldText.at(at + 1) == lineBreak) {
            memo.text += lineBreak;
            ++at;
        } else if (breaksBlock(character)) {
            memo.standIns.emplace(memo.text.size(), character);
            memo.text += QChar::LineSeparator;
        } else {
            memo.text += character;
        }
    }
    return memo;
}

QString fieldTextOf(const MemoText& memoText)
{
    QString field;
    field.reserve(memoText.text.size() + memoText.text.count(lineBreak));
    for (qsizetype at = 0; at < memoText.text.size(); ++at) {
        const QChar character = memoText.text.at(at);
        if (character == lineBreak) {
            field += QLatin1String("\r\n");
        } else if (const auto standIn = memoText.standIns.find(at); standIn != memoText.standIns.end()) {
            field += standIn->second;
        } else {
            field += character;
        }
    }
    return field;
}

QString typedLineBreaks(QString text) { return text.replace(QChar::LineSeparator, QChar::ParagraphSeparator); }

}  // namespace zorvane
