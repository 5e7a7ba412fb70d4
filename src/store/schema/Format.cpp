/*
 * Fills a pattern in one pass, so a %s inside an argument is copied as plain text.
 */
#include "Format.h"

namespace zorvane {

std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    auto argument = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Without an argument left, %s stays in the text.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && argument != arguments.end()) {
            text += *argument++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace zorvane
