#include "KeptCaret.h"

#include <algorithm>

namespace zorvane {

int keptCaret(const QString& before, const QString& after, int caret)
{
    const int oldLength = static_cast<int>(before.size());
    const int newLength = static_cast<int>(after.size());
    caret = std::clamp(caret, 0, oldLength);
    if (caret == oldLength)
        return newLength;
    const int shorter = std::min(oldLength, newLength);
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    if (caret <= prefix)
        return caret;
    int suffix = 0;
    while (suffix < shorter - prefix && before[oldLength - 1 - suffix] == after[newLength - 1 - suffix])
        ++suffix;
    if (caret >= oldLength - suffix)
        return newLength - (oldLength - caret);
    return std::min(caret, newLength);
}

}  // namespace zorvane
