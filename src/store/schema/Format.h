#pragma once

#include <string>
#include <string_view>

namespace zorvane {

// Replaces the %s placeholders of a message text, left to right.
std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace zorvane
