#include "TableFile.h"

#include "FolderWatch.h"
#include "Format.h"
#include "Hex.h"
#include "Messages.h"
#include "NotebinAdditions.h"
#include "RecordLock.h"

#include <sqlite3.h>
#include <sys/stat.h>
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
            uri += "%" + hexDigits(std::string_view(&c, 1));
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

// The primary result code, without the extended one's detail.
int primaryCode(const EngineError& e) { return e.code() & 0xff; }

bool needsImmutableOpen(const EngineError& e, const std::string& path)
{
    const int code = primaryCode(e);
    return exists(path) && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
           (::access(path.c_str(), W_OK) != 0 || !folderWritable(path));
}

bool sideFilesExist(const std::string& path) { return exists(path + "-wal") && exists(path + "-shm"); }

// Every table file open in this process. One thread uses them all.
std::vector<TableFile*>& openFiles()
{
    static std::vector<TableFile*> files;
    return files;
}

std::string absoluteName(const std::string& path) { return std::filesystem::absolute(path).lexically_normal(); }

}  // namespace

// SQLite says no more than that it could not open the file; the user wants to
// know why, and what would help.
EngineError TableFile::openFailure(const EngineError& e, const std::string& path)
{
    const auto context = fileContext(path);
    const int code = e.code();
    if (primaryCode(e) == SQLITE_NOTADB)
        return EngineError::closedBy(messages::notADatabase, context, messages::technoteTableNeeded, code);
    if (primaryCode(e) == SQLITE_CANTOPEN) {
        std::error_code error;
        if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
            return EngineError::closedBy(messages::tableFileMissing, context, messages::makeTable, code);
        if (::access(path.c_str(), R_OK) != 0)
            return EngineError::closedBy(messages::tableFileUnreadable, context, messages::readPermissionNeeded, code);
    }
    return EngineError::closedBy(e.lines().front(), context, messages::tableCannotOpen, code);
}

std::vector<std::string> fileContext(const std::string& path)
{
    return {formatMessage(messages::fileContext, {path})};
}

std::optional<TableFile::FileIdentity> TableFile::identityAt(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Knows which file it opened: the one at the path before and after, should
// another program rename a file over it meanwhile.
TableFile::Opened TableFile::connect(const std::string& path, Access access)
{
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        const auto before = identityAt(path);
        auto opened = connectOnce(path, access);
        opened.identity = identityAt(path);
        if (opened.identity == before || attempt == attempts)
            return opened;
    }
}

// A file that cannot be written, in a folder that cannot take the side files
// WAL needs, is read as other readers read it while another program has it
// open (its side files exist). Otherwise nobody has it open, and it is read
// immutable: SQLite then ignores side files and takes no locks, so it must
// be opened again as soon as another program opens the file.
TableFile::Opened TableFile::connectOnce(const std::string& path, Access access)
{
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    try {
        // A plain path, not a URI: characters such as '?' stay part of the name.
        return {open(path, flags, path), false, {}};
    } catch (const EngineError& e) {
        if (!needsImmutableOpen(e, path))
            throw;
    }
    if (sideFilesExist(path)) {
        try {
            return {open(path, SQLITE_OPEN_READONLY, path), false, {}};
        } catch (const EngineError&) {
            // Side files this user may not read: only the immutable way is left.
        }
    }
    return {open(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path), true, {}};
}

std::unique_ptr<Connection> TableFile::open(const std::string& name, int flags, const std::string& path)
{
    auto connection = std::make_unique<Connection>(name, flags, fileContext(path), busyTimeoutMs);
    // Reading the schema is what makes SQLite look at the file at all.
    connection->execute("SELECT count(*) FROM sqlite_schema");
    return connection;
}

std::unique_ptr<TableFile> TableFile::open(const std::string& path, Access access, const TableSharing& sharing)
{
    const auto context = fileContext(path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw EngineError::closedBy(messages::tableFileIsFolder, context, messages::moveFolderAway, SQLITE_CANTOPEN);
    // Claimed before SQLite reads a byte of it: another computer's log is not ours to touch.
    auto claim = claimIfShared(path, sharing);
    // A table in a shared folder that may not be claimed here is only read.
    const bool unclaimed = !claim && inSharedFolder(path, sharing);
    if (unclaimed)
        access = Access::ReadOnly;
    std::unique_ptr<TableFile> file(new TableFile(path, access, sharing, std::move(claim)));
    file->openFileAtPath();
    return file;
}

TableFile::TableFile(std::string path, Access access, TableSharing sharing, std::unique_ptr<TableClaim> claim)
    : path_(std::move(path))
    , absolutePath_(absoluteName(path_))
    , context_(fileContext(path_))
    , access_(access)
    , sharing_(std::move(sharing))
    , claim_(std::move(claim))
{
    openFiles().push_back(this);
}

TableFile::~TableFile() { std::erase(openFiles(), this); }

// The snapshots of them all end first: a reader would keep the log from
// being emptied.
void TableFile::letGoOfFilesReplacedAt(const std::string& path)
{
    const auto name = absoluteName(path);
    const auto atPath = identityAt(path);
    std::vector<TableFile*> replaced;
    for (auto* file : openFiles()) {
        if (file->absolutePath_ == name && file->connection_ && file->identity_ != atPath)
            replaced.push_back(file);
    }
    for (auto* file : replaced)
        file->endSnapshot();
    for (auto* file : replaced)
        file->letGoOfReplacedFile();
}

// The file at the table's path is no longer the one the connection reads:
// another was renamed over it (a backup put back, say), or it was moved
// away. The connection lets go of it, and the table is read from the file
// at the path from then on.
void TableFile::followFileAtPath()
{
    if (connection_ && identityAt(path_) != identity_)
        letGoOfFilesReplacedAt(path_);
}

void TableFile::letGoOfReplacedFile()
{
    if (!readOnly_)
        emptyLog();
    dropConnection();
    replaced_ = true;
}

// A statement of the old connection still held keeps it open until released.
void TableFile::dropConnection()
{
    snapshotHeld_ = false;
    statements_.clear();
    connection_.reset();
    watch_.reset();
}

// The log beside the table belongs to the file that was replaced, but SQLite
// finds it by name and would apply it to the file now in its place: its
// changes go into the replaced file, and it is left empty.
void TableFile::emptyLog()
{
    if (pragmaValue("PRAGMA wal_checkpoint(TRUNCATE)") != 0)
        throw EngineError::closedBy(messages::replacedTableStillRead, context_, messages::closeOtherPrograms);
}

// Opens the file at the path: at first, and again after another was renamed
// over it, another program opened a file read immutable, or this computer
// claimed a table in a shared folder anew. A file of other fields is not
// taken for the one the cursors know.
void TableFile::openFileAtPath()
{
    letGoOfFilesReplacedAt(path_);
    try {
        auto opened = connect(path_, access_);
        auto schema = TableSchema::read(*opened.connection);
        const bool openedBefore = !schema_.fields().empty();
        if (openedBefore && schema.fields() != schema_.fields())
            throw EngineError::closedBy(messages::replacedByOtherFields, context_, messages::startAgain);
        readOnly_ = opened.connection->readOnly() || !folderWritable(path_);
        if (!readOnly_)
            opened.connection->execute("PRAGMA synchronous = FULL");
        schema_ = std::move(schema);
        connection_ = std::move(opened.connection);
        identity_ = opened.identity;
        watchWhileImmutable(opened.immutable);
    } catch (const EngineError& e) {
        // The table's own faults are told as they are; the engine's get the file's story.
        if (!e.fromEngine())
            throw;
        throw openFailure(e, path_);
    }
    readIndexes();
    lastDataVersion_ = -1;  // a new connection counts afresh: its first count stands for a change
}

bool TableFile::takeReplacement()
{
    const bool replaced = replaced_ && connection_;
    if (replaced)
        replaced_ = false;
    return replaced;
}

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
// they are there now.
void TableFile::reopen()
{
    dropConnection();
    openFileAtPath();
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
    indexes_ = TableIndexes::read(*connection_, schema_);
    hasTopicSearchIndex_ =
        NotebinAdditions::usable(*connection_, NotebinAdditions::searchIndex(), schema_.idIsRowid());
}

HeldStatement TableFile::statement(const std::string& sql)
{
    auto& connection = this->connection();
    auto& kept = statements_[sql];
    if (!kept)
        kept = std::make_shared<Statement>(connection, sql, Statement::Lifetime::Kept);
    else if (kept.use_count() > 1)
        return HeldStatement(std::make_shared<Statement>(connection, sql));
    return HeldStatement(kept);
}

// Another computer that took the table over writes it now: this one lets go
// of the file without a last checkpoint, and reads it again only once it has
// claimed the table anew.
void TableFile::loseClaim()
{
    auto failure = claim_->heldElsewhere();
    connection_->keepLogOnClose();
    dropConnection();
    claim_.reset();
    claimLost_ = true;
    throw failure;
}

void TableFile::keepClaim()
{
    if (claimLost_) {
        claim_ = claimIfShared(path_, sharing_);
        claimLost_ = false;
        if (!claim_)
            access_ = Access::ReadOnly;
        openFileAtPath();
        return;
    }
    if (claim_ && !claim_->keep())
        loseClaim();
}

void TableFile::checkBeforeWrite()
{
    for (auto* file : openFiles()) {
        if (file->absolutePath_ == absolutePath_)
            file->endSnapshot();
    }
    keepClaim();
    followFileAtPath();
    if (claim_ && !claim_->held())
        loseClaim();
}

void TableFile::holdSnapshot()
{
    if (snapshotHeld_)
        return;
    auto& connection = this->connection();
    if (connection.inTransaction())
        return;  // a write under way reads what it wrote
    connection.execute("BEGIN");
    snapshotHeld_ = true;
}

void TableFile::endSnapshot()
{
    if (!snapshotHeld_)
        return;
    snapshotHeld_ = false;
    if (connection_ && connection_->inTransaction())
        connection_->execute("COMMIT");
}

void TableFile::beginWrite() { write_ = std::make_unique<Transaction>(connection()); }

void TableFile::commitWrite()
{
    write_->commit();
    write_.reset();
}

void TableFile::rollbackWrite() noexcept { write_.reset(); }

std::unique_ptr<RecordLocker> TableFile::recordLock() { return std::make_unique<RecordLock>(path_); }

std::string TableFile::inList(const std::string& column) const
{
    return column + " IN (SELECT value FROM json_each(?))";
}

// Claims the table anew where another computer took it over, and opens the
// file now at the path where the one read before was replaced.
Connection& TableFile::connection()
{
    if (!connection_ && claimLost_)
        keepClaim();
    if (!connection_)
        openFileAtPath();
    return *connection_;
}

std::int64_t TableFile::dataVersion()
{
    keepClaim();
    followFileAtPath();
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
    auto query = statement(pragma);
    query->step();
    return query->integer(0);
}


}  // namespace zorvane
