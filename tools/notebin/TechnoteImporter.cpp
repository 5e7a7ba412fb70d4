/*
 * Reads technotes from JSON Lines files, extracted files and Paradox tables into one table.
 * import() opens the table first, because the field widths and the server checks depend on it,
 * then works through the sources. Whatever its kind, each technote ends in the add() that takes a
 * StoredTechnote, which checks, shortens, inserts and counts it. A dry run takes the same path
 * with no transaction and no inserter. Errors travel as ToolError out of import() before the
 * commit, and the results are printed only after it.
 */
#include "TechnoteImporter.h"

#include "ExtractedFile.h"
#include "ParadoxTechnotes.h"
#include "ServerTable.h"
#include "ServerTableAccess.h"
#include "ServerTarget.h"
#include "ServerValue.h"
#include "SourceInserter.h"
#include "TableFile.h"
#include "TechnoteJsonLines.h"
#include "ToolError.h"
#include "Utf8.h"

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
constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

// Lets SOURCE.DB match ".db". The lambda takes an unsigned char because std::tolower is undefined
// for the negative values a plain char can have.
std::string lowerExtension(const fs::path& path)
{
    auto extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isParadoxTable(const fs::path& path) { return lowerExtension(path) == paradoxExtension; }

// Binary mode keeps CR LF and every other byte as it is in the file.
std::ifstream openFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ToolError(path + ": cannot be read");
    return file;
}

// By name, or by content: an extracted file starts with "Zorvane", a JSON
// Lines file with its header object.
bool isJsonLines(const fs::path& path)
{
    if (lowerExtension(path) == TechnoteJsonLines::extension)
        return true;
    auto file = openFile(path.string());
    // Room for a byte order mark and the character after it. A shorter file fills less, so only
    // the gcount() bytes that were read are looked at.
    char start[utf8Bom.size() + 1] = {};
    file.read(start, sizeof start);
    const std::string_view read(start, static_cast<std::size_t>(file.gcount()));
    return read.starts_with('{') || (read.starts_with(utf8Bom) && read.substr(utf8Bom.size()).starts_with('{'));
}

std::string readFile(const std::string& path)
{
    auto file = openFile(path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Relies on fieldsOf() giving the fields in the order of StoredTechnote, since both are walked
// with one index.
StoredTechnote storedOf(const Technote& technote)
{
    StoredTechnote stored;
    const auto fields = fieldsOf(technote);
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = textValue(*fields[i]);
    return stored;
}

// The files of a folder in name order, leaving out hidden ones.
std::vector<fs::path> folderFiles(const std::string& folder)
{
    // A directory iterator promises no order, so the sort is what makes records arrive in the same
    // order each time. Subfolders are not entered.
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

// Defined here, where TableSource and SourceInserter are complete types: the header only declares
// them, and unique_ptr needs the whole type to delete it.
TechnoteImporter::~TechnoteImporter() = default;

void TechnoteImporter::import(const std::vector<std::string>& sources)
{
    source_ = openTable();
    // Checked before any source is read, so a long import does not fail at its first insert.
    if (!options_.dryRun && source_->readOnly())
        throw ToolError(name_ + ": the table cannot be written");
    // widths_ shares its index with technoteFields and StoredTechnote; fitToWidths() depends on
    // that.
    const auto& schema = source_->schema();
    for (std::size_t i = 0; i < widths_.size(); ++i)
        widths_[i] = schema.fields()[*schema.fieldIndex(TableSchema::technoteFields[i])].width;

    // A local, so an exception from any source destroys it without a commit.
    std::optional<WriteTransaction> transaction;
    if (!options_.dryRun) {
        transaction.emplace(*source_);
        inserter_ = std::make_unique<SourceInserter>(*source_);
    }
    // The counts are held back until the commit, so that no source is reported as imported and
    // then undone.
    std::vector<std::string> counts;
    for (const auto& source : sources)
        counts.push_back(source + ": " + plural(importSource(source)));
    if (transaction) {
        // The flush has to come first, so that rows the inserter still holds belong to the
        // transaction being committed.
        inserter_->flush();
        transaction->commit();
    }
    progress_.clear();
    for (const auto& line : counts)
        out_ << line << "\n";
    out_ << name_ << ": " << (options_.dryRun ? "would import " : "imported ") << plural(added_)
         << (options_.dryRun ? " (dry run: nothing was changed)" : "") << "\n";
}

// Also sets name_ and onServer_, which messages and add() use later. A dry run asks for read
// access only, so it works on a table the user may not change.
std::unique_ptr<TableSource> TechnoteImporter::openTable()
{
    const auto server = serverNamedBy(table_);
    if (!server) {
        name_ = table_;
        return TableFile::open(table_, options_.dryRun ? TableFile::Access::ReadOnly : TableFile::Access::ReadWrite);
    }
    name_ = server->description();
    onServer_ = true;
    {
        // This connection serves the rights check alone and ends with the block, before the table
        // itself is opened.
        ServerConnection rights(*server);
        ServerTableAccess::require(rights, options_.dryRun ? ServerTableAccess::Need::Read
                                                           : ServerTableAccess::Need::Add);
    }
    return ServerTable::open(*server);
}

// Returns what this source added, as the growth of added_. The folder test comes first, so a
// folder whose name ends in .db is still read as a folder.
std::size_t TechnoteImporter::importSource(const std::string& source)
{
    const auto before = added_;
    if (fs::is_directory(source))
        importFolder(source);
    else if (!fs::exists(source))
        throw ToolError(source + ": no such file or folder");
    else if (isParadoxTable(source))
        ParadoxTechnotes(source, options_.codePage).read([this](Technote&& t, const std::string& where) {
            add(t, where);
        });
    else
        importFile(source);
    return added_ - before;
}

void TechnoteImporter::importFolder(const std::string& folder)
{
    // Files go straight to importFile(), without importSource()'s test for Paradox tables: such a
    // table has to be named as a source itself.
    for (const auto& path : folderFiles(folder))
        importFile(path.string());
}

void TechnoteImporter::importFile(const std::string& path)
{
    if (isJsonLines(path))
        importJsonLines(path);
    else
        importExtracted(path);
}

void TechnoteImporter::importJsonLines(const std::string& path)
{
    auto file = openFile(path);
    try {
        TechnoteJsonLines::read(file, [&](StoredTechnote&& technote, std::size_t line) {
            // The move selects the add() for stored values, which has no NUL check: text given as
            // "text_hex" may hold NUL bytes on purpose.
            add(std::move(technote), path + ", line " + std::to_string(line));
        });
    } catch (const ToolError& e) {
        const std::string message = e.what();
        // What add() reports names the file already.
        throw ToolError(message.starts_with(path) ? message : path + ": " + message);
    }
}

void TechnoteImporter::importExtracted(const std::string& path)
{
    Technote technote;
    try {
        technote = ExtractedFile::parse(readFile(path));
    } catch (const ToolError& e) {
        throw ToolError(path + ": " + e.what());
    }
    // Outside the try, since add() puts the path into its messages itself and would otherwise have
    // it twice.
    add(technote, path);
}

// Text read from a text file or a Paradox table: a NUL byte in it is damage,
// and SQLite's functions would take it for the end of the text.
void TechnoteImporter::add(const Technote& technote, const std::string& where)
{
    const auto values = fieldsOf(technote);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i]->find('\0') != std::string::npos)
            throw ToolError(where + ": " + std::string(TableSchema::technoteFields[i]) +
                            " holds a NUL byte");
    }
    add(storedOf(technote), where);
}

// The server check comes before the cutting, so it judges the value as it was read. Without an
// inserter, in a dry run, the technote still counts. The insert comes last because it moves the
// values away.
void TechnoteImporter::add(StoredTechnote&& technote, const std::string& where)
{
    if (onServer_)
        refuseWhatServersCannotHold(technote, where);
    fitToWidths(technote, where);
    if (inserter_)
        inserter_->insert(std::move(technote));
    ++added_;
    progress_.step();
}

// Only text has a width; other storage classes are kept as they are.
void TechnoteImporter::fitToWidths(StoredTechnote& technote, const std::string& where)
{
    for (std::size_t i = 0; i < technote.size(); ++i) {
        auto* text = std::get_if<std::string>(&technote[i]);
        const auto width = widths_[i];
        // A width of 0 means the field has no limit.
        if (!text || width == 0)
            continue;
        // Counts characters, not bytes: "Größen" has 6 characters in 8 bytes and fits a width of
        // 6.
        const auto length = utf8::length(*text);
        if (length <= width)
            continue;
        *text = utf8::left(*text, width);
        progress_.note("notebin import: " + where + ": " + std::string(TableSchema::technoteFields[i]) + " cut to " +
                       std::to_string(width) + " characters (it had " + std::to_string(length) + ")");
    }
}

// unfitForServer() gives null for a value that fits, otherwise the reason. The message can say
// that nothing was imported because the throw leaves import() before its commit.
void TechnoteImporter::refuseWhatServersCannotHold(const StoredTechnote& technote, const std::string& where) const
{
    for (std::size_t i = 0; i < technote.size(); ++i) {
        if (const char* why = unfitForServer(technote[i]))
            throw ToolError(where + ": " + std::string(TableSchema::technoteFields[i]) +
                            ": the server cannot hold this value: " + why + "; nothing was imported");
    }
}

}  // namespace zorvane::notebin
