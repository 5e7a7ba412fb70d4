#include "ExtractedFile.h"

#include "CodePage.h"
#include "TextLines.h"
#include "ToolError.h"
#include "Utf8.h"

#include <vector>

namespace zorvane::notebin {
namespace {

constexpr std::string_view title = "Zorvane";
constexpr std::string_view rule = "---------------";
constexpr std::string_view numberLabel = "Technote No. : ";
constexpr std::string_view topicLabel = "Topic : ";
constexpr std::string_view categoryLabel = "Category : ";
constexpr std::string_view versionLabel = "Delphi Version : ";
constexpr std::string_view bodyLabel = "Technote : ";
constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view lineEnd = "\r\n";

// Line indexes (from 0) of the values; the body starts after the header.
constexpr std::size_t topicLine = 5;
constexpr std::size_t categoryLine = 8;
constexpr std::size_t versionLine = 11;
constexpr std::size_t headerLines = 14;

// The fixed lines of the header, in file order.
struct FixedLine {
    std::size_t index;
    std::string_view text;
    bool prefix = false;  // the line goes on with a value
};
constexpr FixedLine fixedLines[] = {
    {0, title},        {1, rule}, {2, numberLabel, true}, {3, ""}, {4, topicLabel}, {6, ""},
    {7, categoryLabel}, {9, ""},  {10, versionLabel},     {12, ""}, {13, bodyLabel},
};

std::string decode(std::string_view bytes)
{
    if (bytes.starts_with(utf8Bom))
        bytes.remove_prefix(utf8Bom.size());
    if (utf8::valid(bytes))
        return std::string(bytes);
    return CodePage(CodePage::windows1252).toUtf8(bytes);
}

// Editors may have taken the blank off the end of a label; that is no fault.
std::string_view trimEnd(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

class Layout {
public:
    explicit Layout(const std::vector<std::string_view>& lines) : lines_(lines) {}

    void expect(std::size_t index, std::string_view text) const
    {
        if (line(index, text) != trimEnd(text))
            fail(index, text);
    }

    void expectPrefix(std::size_t index, std::string_view prefix) const
    {
        if (!line(index, prefix).starts_with(trimEnd(prefix)))
            fail(index, std::string(prefix) + "...");
    }

    std::string value(std::size_t index) const { return std::string(lines_[index]); }

private:
    std::string_view line(std::size_t index, std::string_view expected) const
    {
        if (index >= lines_.size())
            throw ToolError("line " + std::to_string(index + 1) + ": the file ends where \"" + std::string(expected) +
                            "\" should be; it is not an extracted technote");
        return trimEnd(lines_[index]);
    }

    [[noreturn]] void fail(std::size_t index, std::string_view expected) const
    {
        throw ToolError("line " + std::to_string(index + 1) + ": expected \"" + std::string(expected) +
                        "\"; it is not an extracted technote");
    }

    const std::vector<std::string_view>& lines_;
};

// A NUL byte is no text: SQLite's functions would take it for the text's end.
void refuseNulBytes(const std::vector<std::string_view>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\0') != std::string_view::npos)
            throw ToolError("line " + std::to_string(i + 1) + ": a NUL byte, which technote text may not hold");
    }
}

// The header has one line for each value; a line break in one would end it early.
std::string oneLine(std::string value)
{
    for (auto& c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return value;
}

void appendLine(std::string& file, std::string_view line)
{
    file += line;
    file += lineEnd;
}

}  // namespace

Technote ExtractedFile::parse(std::string_view bytes)
{
    const auto text = decode(bytes);
    const auto lines = TextLines::split(text);
    refuseNulBytes(lines);
    const Layout layout(lines);
    for (const auto& line : fixedLines) {
        if (line.prefix)
            layout.expectPrefix(line.index, line.text);
        else
            layout.expect(line.index, line.text);
    }

    Technote technote;
    technote.topic = layout.value(topicLine);
    technote.category = layout.value(categoryLine);
    technote.delphiVersion = layout.value(versionLine);
    technote.body = TextLines::joinCrLf({lines.begin() + headerLines, lines.end()});
    return technote;
}

std::string ExtractedFile::format(const Technote& technote, std::int64_t recordNumber)
{
    std::string file;
    for (auto line : {title, rule})
        appendLine(file, line);
    appendLine(file, std::string(numberLabel) + std::to_string(recordNumber));
    const std::pair<std::string_view, const std::string&> fields[] = {
        {topicLabel, technote.topic},
        {categoryLabel, technote.category},
        {versionLabel, technote.delphiVersion},
    };
    for (const auto& [label, value] : fields) {
        appendLine(file, "");
        appendLine(file, label);
        appendLine(file, oneLine(value));
    }
    appendLine(file, "");
    appendLine(file, bodyLabel);
    for (auto line : TextLines::split(technote.body))
        appendLine(file, line);
    return file;
}

}  // namespace zorvane::notebin
