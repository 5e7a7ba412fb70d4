#include "LimitedText.h"

#include <algorithm>

namespace zorvane {
namespace {

// Where the character that ends at `end` begins.
qsizetype characterStart(const QString& text, qsizetype end)
{
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate())
        return end - 2;
    return end - 1;
}

}  // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); ++at, ++count) {
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
    }
    return count;
}

LimitedText limitedText(const QString& text, qsizetype caret, qsizetype maximum)
{
    LimitedText limited{text, std::clamp<qsizetype>(caret, 0, text.size())};
    // Never between the halves of a pair.
    if (limited.caret > 0 && limited.caret < text.size() && text.at(limited.caret).isLowSurrogate() &&
        text.at(limited.caret - 1).isHighSurrogate())
        ++limited.caret;
    auto excess = characterCount(text) - std::max<qsizetype>(maximum, 0);
    if (excess <= 0)
        return limited;
    qsizetype from = limited.caret;
    for (; excess > 0 && from > 0; --excess)
        from = characterStart(limited.text, from);
    limited.text.remove(from, limited.caret - from);
    limited.caret = from;
    qsizetype end = limited.text.size();
    for (; excess > 0 && end > limited.caret; --excess)
        end = characterStart(limited.text, end);
    limited.text.truncate(end);
    return limited;
}

}  // namespace zorvane
