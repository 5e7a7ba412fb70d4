#include "CommandLine.h"

#include "ToolError.h"

#include <charconv>

namespace zorvane::notebin {

CommandLine::CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& flags,
                         const std::set<std::string>& valued)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (!argument.starts_with("-") || argument == "-") {
            positional_.push_back(argument);
        } else if (flags.count(argument)) {
            flags_.insert(argument);
        } else if (valued.count(argument)) {
            if (i + 1 == arguments.size())
                throw UsageError(argument + " needs a value");
            values_[argument] = arguments[++i];
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
}

std::optional<std::string> CommandLine::value(const std::string& option) const
{
    const auto found = values_.find(option);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::uint64_t> CommandLine::number(const std::string& option, std::uint64_t maximum) const
{
    const auto text = value(option);
    if (!text)
        return std::nullopt;
    std::uint64_t number = 0;
    const auto end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    if (error != std::errc() || stop != end || number > maximum)
        throw UsageError(option + " takes a whole number from 0 to " + std::to_string(maximum) + ", not \"" + *text +
                         "\"");
    return number;
}

}  // namespace zorvane::notebin
