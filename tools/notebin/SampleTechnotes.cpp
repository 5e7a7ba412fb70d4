#include "SampleTechnotes.h"

#include "TextLines.h"
#include "ToolError.h"

#include <array>
#include <optional>

namespace zorvane::notebin {

extern const std::string_view sampleTechnoteText;

namespace {

constexpr std::string_view recordStart = "%%";
constexpr std::string_view bodyStart = "--";
constexpr std::array<std::string_view, 4> headerNames = {"Category", "Topic", "DelphiVersion", "TechnoteSource"};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next()
    {
        if (at_ >= text_.size())
            return std::nullopt;
        auto end = text_.find('\n', at_);
        if (end == std::string_view::npos)
            end = text_.size();
        auto line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++number_;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

[[noreturn]] void malformed(const LineReader& reader, const std::string& what)
{
    throw ToolError("sample technotes, line " + std::to_string(reader.number()) + ": " + what);
}

std::string headerValue(LineReader& reader, std::string_view name)
{
    const auto line = reader.next();
    const auto prefix = std::string(name) + ": ";
    if (!line || !line->starts_with(prefix))
        malformed(reader, "expected \"" + prefix + "...\"");
    return std::string(line->substr(prefix.size()));
}

std::string joinBody(std::vector<std::string_view> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return TextLines::joinCrLf(lines);
}

}  // namespace

std::vector<Technote> parseSampleTechnotes(std::string_view text)
{
    std::vector<Technote> technotes;
    LineReader reader(text);
    auto line = reader.next();
    while (line && line->starts_with("#"))
        line = reader.next();
    while (line) {
        if (*line != recordStart)
            malformed(reader, "expected \"%%\"");
        Technote technote;
        const auto targets = fieldsOf(technote);
        for (std::size_t i = 0; i < headerNames.size(); ++i)
            *targets[i] = headerValue(reader, headerNames[i]);
        if (reader.next() != bodyStart)
            malformed(reader, "expected \"--\"");
        std::vector<std::string_view> body;
        while ((line = reader.next()) && *line != recordStart)
            body.push_back(*line);
        technote.body = joinBody(std::move(body));
        technotes.push_back(std::move(technote));
    }
    return technotes;
}

std::vector<Technote> sampleTechnotes() { return parseSampleTechnotes(sampleTechnoteText); }

}  // namespace zorvane::notebin
