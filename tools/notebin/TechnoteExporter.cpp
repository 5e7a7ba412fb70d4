#include "TechnoteExporter.h"

#include "ExportFolder.h"
#include "ExtractedFile.h"
#include "ProgressLine.h"
#include "Statement.h"
#include "StoredTechnote.h"
#include "TableRows.h"
#include "TechnoteJsonLines.h"
#include "ToolError.h"
#include "Utf8.h"

#include "Transaction.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

namespace zorvane::notebin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t topicCharacters = 80;
constexpr std::size_t nameBytes = NAME_MAX;
constexpr int numberDigits = 6;
constexpr std::string_view extension = ".tnt";  // what the program's save dialog offers
constexpr std::string_view unsafeCharacters = "/\\:*?\"<>|";
constexpr std::size_t filesNamedInRefusal = 3;

// What a name cannot hold, or should not: it becomes a blank.
bool unsafe(char32_t c) { return c < 0x20 || c == 0x7F || (c < 0x80 && unsafeCharacters.find(static_cast<char>(c)) != std::string_view::npos); }

// Invisible, yet they change how a name reads: C1 controls, and the marks and
// overrides of bidirectional text (U+202E shows a name reversed).
bool dropped(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool trailing(const std::string& text) { return !text.empty() && (text.back() == ' ' || text.back() == '.'); }

// Spaces for what a name cannot hold, one at a time, none at either end (nor
// dots at the end, which some systems drop); at most `maxBytes` bytes, cut
// between characters.
std::string safeTopic(std::string_view topic, std::size_t maxBytes)
{
    const auto text = utf8::sanitized(topic);
    std::string safe;
    std::size_t characters = 0;
    for (auto character : utf8::characters(text)) {
        const auto point = utf8::codePoint(character);
        if (dropped(point))
            continue;
        const std::string_view kept = unsafe(point) ? " " : character;
        if (kept == " " && (safe.empty() || safe.back() == ' '))
            continue;
        if (characters == topicCharacters || safe.size() + kept.size() > maxBytes)
            break;
        safe += kept;
        ++characters;
    }
    while (trailing(safe))
        safe.pop_back();
    return safe;
}

std::string paddedNumber(std::int64_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", numberDigits, static_cast<long long>(number));
    return text;
}

void noCount(std::uint64_t) {}

Technote textOf(const StoredTechnote& values)
{
    Technote technote;
    const auto fields = fieldsOf(technote);
    for (std::size_t i = 0; i < values.size(); ++i)
        *fields[i] = valueText(values[i]);
    return technote;
}

bool hasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

bool hasNul(const Technote& technote)
{
    for (const auto* value : fieldsOf(technote)) {
        if (value->find('\0') != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

TechnoteExporter::TechnoteExporter(std::string table, std::string folder, ExportOptions options, std::ostream& err)
    : table_(std::move(table))
    , folder_(std::move(folder))
    , options_(options)
    , err_(err)
{
}

std::string TechnoteExporter::fileName(std::int64_t recordNumber, std::string_view topic)
{
    const auto number = paddedNumber(recordNumber);
    const auto safe = safeTopic(topic, nameBytes - number.size() - 1 - extension.size());
    return number + (safe.empty() ? "" : " " + safe) + std::string(extension);
}

std::size_t TechnoteExporter::exportAll()
{
    if (!options_.force)
        refuseToOverwrite();
    return options_.format == ExportFormat::JsonLines ? exportJsonLines() : exportTextFiles();
}

std::size_t TechnoteExporter::exportJsonLines()
{
    ExportFolder folder(folder_, options_.force);
    folder.startFile(jsonLinesFile);
    std::optional<ProgressLine> progress;
    std::size_t written = 0;
    readRows(
        table_,
        [&](std::uint64_t count) {
            progress.emplace(err_, "notebin export: ", options_.progress, count);
            folder.write(TechnoteJsonLines::header(count));
        },
        [&](const TableRow& row) {
            folder.write(TechnoteJsonLines::line(row.values));
            ++written;
            progress->step();
        });
    folder.publish();
    return written;
}

std::size_t TechnoteExporter::exportTextFiles()
{
    ExportFolder folder(folder_, options_.force);
    std::optional<ProgressLine> progress;
    std::size_t written = 0;
    readRows(
        table_, [&](std::uint64_t count) { progress.emplace(err_, "notebin export: ", options_.progress, count); },
        [&](const TableRow& row) {
            const auto t = textOf(row.values);
            if (hasLineBreak(t.topic) || hasLineBreak(t.category) || hasLineBreak(t.delphiVersion))
                progress->note("notebin export: record " + std::to_string(row.number) +
                               ": a line break in its topic, category or version is written as a blank");
            if (hasNul(t))
                progress->note("notebin export: record " + std::to_string(row.number) +
                               ": a NUL byte, which notebin import refuses in these files, is written as it is");
            folder.startFile(fileName(row.number, t.topic));
            folder.write(ExtractedFile::format(t, row.number));
            ++written;
            progress->step();
        });
    folder.publish();
    return written;
}

void TechnoteExporter::refuseToOverwrite()
{
    std::vector<std::string> inTheWay;
    const auto check = [&](const std::string& name) {
        const auto path = fs::path(folder_) / name;
        if (fs::exists(fs::symlink_status(path)))
            inTheWay.push_back(path.string());
    };
    if (options_.format == ExportFormat::JsonLines)
        check(jsonLinesFile);
    else
        readRows(table_, noCount, [&](const TableRow& row) { check(fileName(row.number, textOf(row.values).topic)); });
    if (inTheWay.empty())
        return;
    std::string named;
    for (std::size_t i = 0; i < std::min(inTheWay.size(), filesNamedInRefusal); ++i)
        named += (i == 0 ? "" : ", ") + inTheWay[i];
    throw ToolError(std::to_string(inTheWay.size()) + " file" + (inTheWay.size() == 1 ? " is" : "s are") +
                    " in the way (" + named + (inTheWay.size() > filesNamedInRefusal ? ", ..." : "") +
                    "); nothing was written. --force replaces them");
}

}  // namespace zorvane::notebin
