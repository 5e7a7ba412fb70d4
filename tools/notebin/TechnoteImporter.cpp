#include "TechnoteImporter.h"

#include "ExtractedFile.h"
#include "ParadoxTechnotes.h"
#include "TableFile.h"
#include "TechnoteInserter.h"
#include "ToolError.h"
#include "Utf8.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace zorvane::notebin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view paradoxExtension = ".db";

bool isParadoxTable(const fs::path& path)
{
    auto extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == paradoxExtension;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ToolError(path + ": cannot be read");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The files of a folder in name order, leaving out hidden ones.
std::vector<fs::path> folderFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.'))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string plural(std::size_t count) { return std::to_string(count) + (count == 1 ? " technote" : " technotes"); }

}  // namespace

TechnoteImporter::TechnoteImporter(std::string table, ImportOptions options, std::ostream& out, std::ostream& err)
    : table_(std::move(table))
    , options_(options)
    , out_(out)
    , progress_(err, "notebin import: ", options.progress)
{
}

TechnoteImporter::~TechnoteImporter() = default;

void TechnoteImporter::import(const std::vector<std::string>& sources)
{
    file_ = TableFile::open(table_, options_.dryRun ? TableFile::Access::ReadOnly : TableFile::Access::ReadWrite);
    if (!options_.dryRun && file_->readOnly())
        throw ToolError(table_ + ": the table cannot be written");
    for (std::size_t i = 0; i < widths_.size(); ++i)
        widths_[i] = file_->schema().fields()[*file_->schema().fieldIndex(TableSchema::technoteFields[i])].width;

    std::optional<SQLite::Transaction> transaction;
    if (!options_.dryRun) {
        file_->guarded([&] {
            transaction.emplace(file_->database(), SQLite::TransactionBehavior::IMMEDIATE);
            inserter_ = std::make_unique<TechnoteInserter>(file_->database());
        });
    }
    std::vector<std::string> counts;
    for (const auto& source : sources)
        counts.push_back(source + ": " + plural(importSource(source)));
    if (transaction)
        file_->guarded([&] { transaction->commit(); });
    progress_.clear();
    for (const auto& line : counts)
        out_ << line << "\n";
    out_ << table_ << ": " << (options_.dryRun ? "would import " : "imported ") << plural(added_)
         << (options_.dryRun ? " (dry run: nothing was changed)" : "") << "\n";
}

std::size_t TechnoteImporter::importSource(const std::string& source)
{
    const auto before = added_;
    if (fs::is_directory(source))
        importFolder(source);
    else if (!fs::exists(source))
        throw ToolError(source + ": no such file or folder");
    else if (isParadoxTable(source))
        ParadoxTechnotes(source, options_.codePage).read([this](Technote&& t, const std::string& where) {
            add(std::move(t), where);
        });
    else
        importExtracted(source);
    return added_ - before;
}

void TechnoteImporter::importFolder(const std::string& folder)
{
    for (const auto& path : folderFiles(folder))
        importExtracted(path.string());
}

void TechnoteImporter::importExtracted(const std::string& path)
{
    Technote technote;
    try {
        technote = ExtractedFile::parse(readFile(path));
    } catch (const ToolError& e) {
        throw ToolError(path + ": " + e.what());
    }
    add(std::move(technote), path);
}

void TechnoteImporter::add(Technote&& technote, const std::string& where)
{
    fitToWidths(technote, where);
    if (inserter_)
        file_->guarded([&] { inserter_->insert(technote); });
    ++added_;
    progress_.step();
}

void TechnoteImporter::fitToWidths(Technote& technote, const std::string& where)
{
    const auto values = fieldsOf(technote);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto width = widths_[i];
        const auto length = utf8::length(*values[i]);
        if (width == 0 || length <= width)
            continue;
        *values[i] = utf8::left(*values[i], width);
        progress_.note("notebin import: " + where + ": " + std::string(TableSchema::technoteFields[i]) + " cut to " +
                       std::to_string(width) + " characters (it had " + std::to_string(length) + ")");
    }
}

}  // namespace zorvane::notebin
