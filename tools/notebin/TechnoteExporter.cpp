#include "TechnoteExporter.h"

#include "ExtractedFile.h"
#include "SqlValue.h"
#include "TableFile.h"
#include "ToolError.h"
#include "Utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

namespace zorvane::notebin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t topicCharacters = 80;
constexpr int numberDigits = 6;
constexpr std::string_view extension = ".tnt";  // what the program's save dialog offers
constexpr std::string_view unsafeCharacters = "/\\:*?\"<>|";
constexpr std::size_t filesNamedInRefusal = 3;

bool unsafe(unsigned char c) { return c < 0x20 || c == 0x7F || unsafeCharacters.find(static_cast<char>(c)) != std::string_view::npos; }

// Spaces for what a name cannot hold, one at a time, none at either end
// (nor dots at the end, which some systems drop).
std::string safeTopic(std::string_view topic)
{
    std::string safe;
    for (unsigned char c : utf8::left(topic, topicCharacters)) {
        const char kept = unsafe(c) ? ' ' : static_cast<char>(c);
        if (kept != ' ' || (!safe.empty() && safe.back() != ' '))
            safe += kept;
    }
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.'))
        safe.pop_back();
    return safe;
}

std::string paddedNumber(std::int64_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", numberDigits, static_cast<long long>(number));
    return text;
}

struct Row {
    std::int64_t number;
    Technote technote;
};

// Calls `take` with each technote in record number order.
void readRows(const std::string& table, const std::function<void(const Row&)>& take)
{
    auto file = TableFile::open(table, TableFile::Access::ReadOnly);
    const auto& schema = file->schema();
    std::string columns = schema.rowid();
    for (auto name : TableSchema::technoteFields)
        columns += ", " + schema.column(*schema.fieldIndex(name));
    file->guarded([&] {
        SQLite::Statement query(file->database(), "SELECT " + columns + " FROM " + schema.quotedTable() +
                                                      " ORDER BY " + schema.rowid());
        Row row;
        while (query.executeStep()) {
            row.number = query.getColumn(0).getInt64();
            const auto values = fieldsOf(row.technote);
            for (std::size_t i = 0; i < values.size(); ++i)
                *values[i] = valueText(readValue(query.getColumn(static_cast<int>(i) + 1)));
            take(row);
        }
    });
}

bool hasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TechnoteExporter::TechnoteExporter(std::string table, std::string folder, bool force, std::ostream& err)
    : table_(std::move(table))
    , folder_(std::move(folder))
    , force_(force)
    , err_(err)
{
}

std::string TechnoteExporter::fileName(std::int64_t recordNumber, std::string_view topic)
{
    const auto safe = safeTopic(topic);
    return paddedNumber(recordNumber) + (safe.empty() ? "" : " " + safe) + std::string(extension);
}

std::size_t TechnoteExporter::exportAll()
{
    if (fs::exists(folder_) && !fs::is_directory(folder_))
        throw ToolError(folder_ + ": not a folder");
    if (!force_)
        refuseToOverwrite();
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error)
        throw ToolError(folder_ + ": " + error.message());
    std::size_t written = 0;
    readRows(table_, [&](const Row& row) {
        const auto& t = row.technote;
        if (hasLineBreak(t.topic) || hasLineBreak(t.category) || hasLineBreak(t.delphiVersion))
            err_ << "notebin export: record " << row.number << ": a line break in its topic, category or version "
                 << "is written as a blank\n";
        writeFile(fileName(row.number, t.topic), ExtractedFile::format(t, row.number));
        ++written;
    });
    return written;
}

void TechnoteExporter::refuseToOverwrite()
{
    std::vector<std::string> inTheWay;
    readRows(table_, [&](const Row& row) {
        const auto path = fs::path(folder_) / fileName(row.number, row.technote.topic);
        if (fs::exists(path))
            inTheWay.push_back(path.string());
    });
    if (inTheWay.empty())
        return;
    std::string named;
    for (std::size_t i = 0; i < std::min(inTheWay.size(), filesNamedInRefusal); ++i)
        named += (i == 0 ? "" : ", ") + inTheWay[i];
    throw ToolError(std::to_string(inTheWay.size()) + " file" + (inTheWay.size() == 1 ? " is" : "s are") +
                    " in the way (" + named + (inTheWay.size() > filesNamedInRefusal ? ", ..." : "") +
                    "); nothing was written. --force replaces them");
}

void TechnoteExporter::writeFile(const std::string& name, const std::string& text) const
{
    const auto path = (fs::path(folder_) / name).string();
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (force_ ? O_TRUNC : O_EXCL);
    const int descriptor = ::open(path.c_str(), mode, 0644);
    if (descriptor < 0)
        throw ToolError(path + ": " + std::strerror(errno));
    std::size_t at = 0;
    while (at < text.size()) {
        const auto count = ::write(descriptor, text.data() + at, text.size() - at);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const auto reason = std::strerror(errno);
            ::close(descriptor);
            throw ToolError(path + ": " + reason);
        }
        at += static_cast<std::size_t>(count);
    }
    if (::close(descriptor) != 0)
        throw ToolError(path + ": " + std::strerror(errno));
}

}  // namespace zorvane::notebin
