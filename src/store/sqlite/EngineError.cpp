#include "EngineError.h"

#include <algorithm>

namespace zorvane {
namespace {

std::vector<std::string> distinctLines(const std::string& text, std::vector<std::string> context)
{
    std::vector<std::string> lines{text};
    for (auto& line : context) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string message;
    for (const auto& line : lines) {
        if (!message.empty())
            message += '\n';
        message += line;
    }
    return message;
}

}  // namespace

EngineError::EngineError(const std::string& text, std::vector<std::string> context, int code)
    : EngineError(distinctLines(text, std::move(context)), code)
{
}

EngineError EngineError::closedBy(const std::string& text, std::vector<std::string> context,
                                  const std::string& sentence, int code)
{
    context.push_back(sentence);
    return EngineError(text, std::move(context), code);
}

EngineError::EngineError(std::vector<std::string> lines, int code)
    : std::runtime_error(joined(lines))
    , lines_(std::move(lines))
    , code_(code)
{
}

}  // namespace zorvane
