#include "TableFile.h"

#include "BlockCounts.h"
#include "Format.h"
#include "Messages.h"
#include "TopicSearchIndex.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace zorvane {
namespace {

constexpr int busyTimeoutMs = 5000;

// A file URI that opens the file without side files and without locks: the
// only way to read a WAL table in a folder that cannot be written.
std::string immutableUri(const std::string& path)
{
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

bool folderWritable(const std::string& path)
{
    auto folder = std::filesystem::absolute(path).parent_path();
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::unique_ptr<SQLite::Database> connect(const std::string& name, int flags)
{
    auto database = std::make_unique<SQLite::Database>(name, flags | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX,
                                                       busyTimeoutMs);
    // Reading the schema is what makes SQLite look at the file at all.
    database->exec("SELECT count(*) FROM sqlite_schema");
    return database;
}

bool needsImmutableOpen(const SQLite::Exception& e, const std::string& path)
{
    const int code = e.getErrorCode();
    return std::filesystem::exists(path) && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
           (::access(path.c_str(), W_OK) != 0 || !folderWritable(path));
}

}  // namespace

std::vector<std::string> fileContext(const std::string& path)
{
    return {formatMessage(messages::fileContext, {path})};
}

std::unique_ptr<TableFile> TableFile::open(const std::string& path, Access access)
{
    const auto context = fileContext(path);
    // A connection serves one cursor on one thread: SQLite need not lock it on every call.
    const int flags = (access == Access::ReadWrite ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY) |
                      SQLite::OPEN_NOMUTEX;
    std::unique_ptr<SQLite::Database> database;
    try {
        if (std::filesystem::is_directory(path))
            throw EngineError("unable to open database file: it is a directory", context, SQLITE_CANTOPEN);
        try {
            // A plain path, not a URI: characters such as '?' stay part of the name.
            database = std::make_unique<SQLite::Database>(path, flags, busyTimeoutMs);
            database->exec("SELECT count(*) FROM sqlite_schema");
        } catch (const SQLite::Exception& e) {
            if (!needsImmutableOpen(e, path))
                throw;
            database = connect(immutableUri(path), SQLite::OPEN_READONLY);
        }
        const bool readOnly = sqlite3_db_readonly(database->getHandle(), "main") == 1 || !folderWritable(path);
        if (!readOnly)
            database->exec("PRAGMA synchronous = FULL");
        auto schema = TableSchema::read(*database, context);
        std::unique_ptr<TableFile> file(new TableFile(path, std::move(database), readOnly, std::move(schema)));
        file->readIndexes();
        return file;
    } catch (const SQLite::Exception& e) {
        throw EngineError(e.what(), context, e.getExtendedErrorCode());
    }
}

TableFile::TableFile(std::string path, std::unique_ptr<SQLite::Database> database, bool readOnly,
                     TableSchema schema)
    : path_(std::move(path))
    , database_(std::move(database))
    , readOnly_(readOnly)
    , schema_(std::move(schema))
{
}

std::int64_t TableFile::schemaVersion() { return pragmaValue("PRAGMA schema_version"); }

void TableFile::takeInSchemaChanges()
{
    if (schemaVersion() != schemaVersion_)
        readIndexes();
}

void TableFile::readIndexes()
{
    schemaVersion_ = schemaVersion();
    indexes_ = TableIndexes::read(*database_, schema_);
    // Both know rows by Id: only where Id is the row id are they the table's rows.
    const bool idIsRowid = schema_.rowid() == quoteIdentifier("Id");
    hasTopicSearchIndex_ = idIsRowid && TopicSearchIndex::inPlace(*database_);
    hasBlockCounts_ = idIsRowid && BlockCounts::inPlace(*database_);
}

namespace {

// Statements with numbers written into them (a skip, a limit) differ from
// jump to jump: the caches start over rather than grow without end. No
// caller holds a statement while asking for another.
constexpr std::size_t statementsKept = 200;

template <class Cache>
typename Cache::mapped_type& cacheSlot(Cache& cache, const std::string& sql)
{
    if (cache.size() >= statementsKept && !cache.contains(sql))
        cache.clear();
    return cache[sql];
}

}  // namespace

SQLite::Statement& TableFile::statement(const std::string& sql)
{
    auto& slot = cacheSlot(statements_, sql);
    if (!slot) {
        slot = std::make_unique<SQLite::Statement>(*database_, sql);
    } else {
        slot->tryReset();
        slot->clearBindings();
    }
    return *slot;
}

RowStatement& TableFile::rowStatement(const std::string& sql)
{
    auto& slot = cacheSlot(rowStatements_, sql);
    if (!slot)
        slot = std::make_unique<RowStatement>(database_->getHandle(), sql);
    return *slot;
}

std::int64_t TableFile::dataVersion() { return pragmaValue("PRAGMA data_version"); }

std::int64_t TableFile::pragmaValue(const char* pragma)
{
    auto& query = statement(pragma);
    query.executeStep();
    const auto value = query.getColumn(0).getInt64();
    query.tryReset();
    return value;
}

std::vector<std::string> TableFile::context() const { return fileContext(path_); }

}  // namespace zorvane
