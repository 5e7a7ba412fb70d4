#include "TableFile.h"

#include "BlockCounts.h"
#include "FolderWatch.h"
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

// A folder that may not be entered makes the throwing forms of exists() and
// the like throw: these never do.
bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool needsImmutableOpen(const SQLite::Exception& e, const std::string& path)
{
    const int code = e.getErrorCode();
    return exists(path) && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
           (::access(path.c_str(), W_OK) != 0 || !folderWritable(path));
}

bool sideFilesExist(const std::string& path) { return exists(path + "-wal") && exists(path + "-shm"); }

// SQLite says no more than that it could not open the file; the user wants to
// know why, and what would help.
EngineError openFailure(const SQLite::Exception& e, const std::string& path, const std::vector<std::string>& context)
{
    const int code = e.getExtendedErrorCode();
    if (e.getErrorCode() == SQLITE_NOTADB)
        return EngineError::closedBy(messages::notADatabase, context, messages::technoteTableNeeded, code);
    if (e.getErrorCode() == SQLITE_CANTOPEN) {
        std::error_code error;
        if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
            return EngineError::closedBy(messages::tableFileMissing, context, messages::makeTable, code);
        if (::access(path.c_str(), R_OK) != 0)
            return EngineError::closedBy(messages::tableFileUnreadable, context, messages::readPermissionNeeded, code);
    }
    return EngineError::closedBy(e.what(), context, messages::tableCannotOpen, code);
}

}  // namespace

std::vector<std::string> fileContext(const std::string& path)
{
    return {formatMessage(messages::fileContext, {path})};
}

// A file that cannot be written, in a folder that cannot take the side files
// WAL needs, is read as other readers read it while another program has it
// open (its side files exist). Otherwise nobody has it open, and it is read
// immutable: SQLite then ignores side files and takes no locks, so it must
// be opened again as soon as another program opens the file.
TableFile::Connection TableFile::connect(const std::string& path, Access access)
{
    const int flags = access == Access::ReadWrite ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY;
    try {
        // A plain path, not a URI: characters such as '?' stay part of the name.
        return {open(path, flags), false};
    } catch (const SQLite::Exception& e) {
        if (!needsImmutableOpen(e, path))
            throw;
    }
    if (sideFilesExist(path)) {
        try {
            return {open(path, SQLite::OPEN_READONLY), false};
        } catch (const SQLite::Exception&) {
            // Side files this user may not read: only the immutable way is left.
        }
    }
    return {open(immutableUri(path), SQLite::OPEN_READONLY | SQLite::OPEN_URI), true};
}

std::unique_ptr<SQLite::Database> TableFile::open(const std::string& name, int flags)
{
    // A connection serves one cursor on one thread: SQLite need not lock it on every call.
    auto database = std::make_unique<SQLite::Database>(name, flags | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
    // Reading the schema is what makes SQLite look at the file at all.
    database->exec("SELECT count(*) FROM sqlite_schema");
    return database;
}

std::unique_ptr<TableFile> TableFile::open(const std::string& path, Access access)
{
    const auto context = fileContext(path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw EngineError::closedBy(messages::tableFileIsFolder, context, messages::moveFolderAway, SQLITE_CANTOPEN);
    try {
        auto connection = connect(path, access);
        const bool readOnly =
            sqlite3_db_readonly(connection.database->getHandle(), "main") == 1 || !folderWritable(path);
        if (!readOnly)
            connection.database->exec("PRAGMA synchronous = FULL");
        auto schema = TableSchema::read(*connection.database, context);
        std::unique_ptr<TableFile> file(
            new TableFile(path, access, std::move(connection.database), readOnly, std::move(schema)));
        file->watchWhileImmutable(connection.immutable);
        file->readIndexes();
        return file;
    } catch (const SQLite::Exception& e) {
        throw openFailure(e, path, context);
    }
}

TableFile::TableFile(std::string path, Access access, std::unique_ptr<SQLite::Database> database, bool readOnly,
                     TableSchema schema)
    : path_(std::move(path))
    , access_(access)
    , database_(std::move(database))
    , readOnly_(readOnly)
    , schema_(std::move(schema))
{
}

TableFile::~TableFile() = default;

void TableFile::watchWhileImmutable(bool immutable)
{
    if (!immutable) {
        watch_.reset();
        return;
    }
    const auto file = std::filesystem::absolute(path_);
    const auto name = file.filename().string();
    watch_ = std::make_unique<FolderWatch>(file.parent_path().string(),
                                           std::vector<std::string>{name, name + "-wal", name + "-shm"});
}

// Another program opened, wrote or closed the file since it was opened
// immutable: a new connection sees what it did, through the side files if
// they are there now. Statements of the old connection go first.
void TableFile::reopen()
{
    auto connection = connect(path_, access_);
    statements_.clear();
    rowStatements_.clear();
    database_ = std::move(connection.database);
    watchWhileImmutable(connection.immutable);
    readIndexes();
    lastDataVersion_ = -1;  // a new connection counts afresh: its first count stands for a change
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

std::int64_t TableFile::dataVersion()
{
    if (watch_ && watch_->changed())
        reopen();
    const auto version = pragmaValue("PRAGMA data_version");
    if (version != lastDataVersion_) {
        lastDataVersion_ = version;
        ++dataVersion_;
    }
    return dataVersion_;
}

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
