/*
 * Writes a claim as lines of text and reads it back. text() puts a heading first, then one line
 * for each field, then a closing line; parse() insists on both, so a half-written claim is not
 * taken for a whole one. The key names are spelled out in both methods and must stay alike.
 */
#include "ClaimRecord.h"

#include <charconv>
#include <map>

namespace zorvane {
namespace {

constexpr std::string_view heading = "Zorvane table claim";
constexpr std::string_view end = "end";

// The whole text must be one number that fits 64 bits: "12" gives 12, while "12x", " 12" and an
// empty text give nullopt.
std::optional<std::int64_t> number(const std::string& text)
{
    std::int64_t value = 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || last != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A value is the rest of its line: names with '\n' in them are cut there.
std::string oneLine(const std::string& value) { return value.substr(0, value.find('\n')); }

}  // namespace

std::string ClaimRecord::text() const
{
    std::string text(heading);
    text += "\ncomputer: " + oneLine(computer);
    text += "\nuser: " + oneLine(user);
    text += "\nholder: " + oneLine(holder);
    text += "\ntoken: " + oneLine(token);
    text += "\nsince: " + std::to_string(since);
    text += "\nrenewed: " + std::to_string(renewed);
    return text + "\n" + std::string(end) + "\n";
}

std::optional<ClaimRecord> ClaimRecord::parse(std::string_view text)
{
    std::map<std::string, std::string, std::less<>> values;
    bool headed = false;
    bool ended = false;
    while (!text.empty() && !ended) {
        const auto lineEnd = text.find('\n');
        if (lineEnd == std::string_view::npos)
            return std::nullopt;  // cut short
        const auto line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd + 1);
        if (!headed) {
            if (line != heading)
                return std::nullopt;
            headed = true;
        } else if (line == end) {
            // Reading stops here, so text after the closing line is ignored.
            ended = true;
        } else if (const auto colon = line.find(": "); colon != std::string_view::npos) {
            // The split is at the first ": ", so "holder: a: b" keeps "a: b" as its value. A line
            // without one is skipped, and of a repeated key the first value stays.
            values.emplace(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
        }
    }
    const auto since = values.count("since") ? number(values["since"]) : std::nullopt;
    const auto renewed = values.count("renewed") ? number(values["renewed"]) : std::nullopt;
    // Computer and user may be missing and then come back empty; the other four fields are
    // required.
    if (!ended || !since || !renewed || values["holder"].empty() || values["token"].empty())
        return std::nullopt;
    return ClaimRecord{values["computer"], values["user"], values["holder"], values["token"], *since, *renewed};
}

}  // namespace zorvane
