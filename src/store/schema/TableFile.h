#pragma once

#include "Connection.h"
#include "EngineError.h"
#include "HeldStatement.h"
#include "Statement.h"
#include "TableIndexes.h"
#include "TableSchema.h"
#include "TableSharing.h"
#include "TableSource.h"
#include "Transaction.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorvane {

class FolderWatch;

// One connection to a technote table file, opened by the rules every cursor
// shares: never create the file, fall back to reading when it cannot be
// written, and report engine failures with the file's name.
//
// The table file, its -wal and -shm and its lock file are SQLite's and the
// record lock's alone: no other code of the process may open them, not even
// to look and close again at once. Closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's included; another
// program may then checkpoint and delete the log this connection still
// writes to, and saved technotes are lost. So file dialogs decide what a file
// is by its name only, and Extract refuses these files (isTableFile).
class TableFile : public TableSource {
public:
    enum class Access { ReadWrite, ReadOnly };

    static std::unique_ptr<TableFile> open(const std::string& path, Access access = Access::ReadWrite,
                                           const TableSharing& sharing = {});
    // An engine failure met while opening the table at `path`, told with the
    // file's name and what would help; the same closing line for every kind.
    static EngineError openFailure(const EngineError& e, const std::string& path);
    ~TableFile() override;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const std::string& path() const { return path_; }
    Engine engine() const override { return Engine::SQLite; }
    bool readOnly() const override { return readOnly_; }
    const TableSchema& schema() const override { return schema_; }
    const TableIndexes& indexes() const override { return indexes_; }
    // Whether the table has notebin's full-text index of topics, complete with its triggers.
    // SQLite counts over its narrowest index, and keeps no count of its own.
    std::string keptCountSql() const override { return {}; }
    bool hasTopicSearchIndex() const override { return hasTopicSearchIndex_; }
    // Claims the table anew first where another computer took it over.
    Connection& connection();

    // A prepared statement for `sql`, kept for the next use once released.
    // Asked for while a caller still holds it, it comes as a statement of its
    // own, so no caller's read is ever reset by another's.
    HeldStatement statement(const std::string& sql) override;
    // How many statements are kept: as many as there are texts, never more.
    std::size_t keptStatements() const { return statements_.size(); }

    // Changes when another connection has committed to the file since the
    // last call. A file read immutable is opened again here once another
    // program has opened or changed it. In a shared folder the claim on the
    // table is renewed here, and fails once another computer holds it.
    std::int64_t dataVersion() override;
    // Fails unless this computer still holds a table in a shared folder, and
    // ends every read snapshot of the process on this table: every write
    // checks it first, and starts from the table as it is.
    void checkBeforeWrite() override;

    // The reads of one command see one state of the table: the first read
    // begins a read transaction, which lasts until the command is over
    // (endSnapshots, when the program waits for the next event), until the
    // cursor looks for other programs' changes, or until a write.
    void holdSnapshot() override;
    void endSnapshot() override;
    // Whether the connection went over to another file at the table's path
    // since the last call: the file it read was renamed over or removed.
    bool takeReplacement() override;
    // Looks for indexes and the full-text index again when
    // another program changed the file's schema: what was trusted may be gone.
    void takeInSchemaChanges() override;

    const std::vector<std::string>& context() const override { return context_; }

    void beginWrite() override;
    void commitWrite() override;
    void rollbackWrite() noexcept override;
    std::int64_t lastInsertRowid() override { return connection().lastInsertRowid(); }
    std::unique_ptr<RecordLocker> recordLock() override;
    std::string inList(const std::string& column) const override;

private:
    // Which file a path names; an open connection keeps reading its file
    // when another is renamed over it.
    struct FileIdentity {
        std::uint64_t device;
        std::uint64_t inode;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Opened {
        std::unique_ptr<Connection> connection;
        bool immutable;
        std::optional<FileIdentity> identity;
    };
    static std::optional<FileIdentity> identityAt(const std::string& path);
    static Opened connect(const std::string& path, Access access);
    static Opened connectOnce(const std::string& path, Access access);
    // Before the file at `path` is opened, every connection of this process
    // still reading a file that was there lets go of it: SQLite finds the
    // side files by name, and two of its connections to two files of one
    // name would share them.
    static void letGoOfFilesReplacedAt(const std::string& path);
    static std::unique_ptr<Connection> open(const std::string& name, int flags, const std::string& path);

    TableFile(std::string path, Access access, TableSharing sharing, std::unique_ptr<TableClaim> claim);
    void dropConnection();
    void followFileAtPath();
    void letGoOfReplacedFile();
    void emptyLog();
    void openFileAtPath();
    void keepClaim();
    void loseClaim();
    void watchWhileImmutable(bool immutable);
    void reopen();
    void readIndexes();
    std::int64_t schemaVersion();
    std::int64_t pragmaValue(const char* pragma);

    std::string path_;
    std::string absolutePath_;
    std::vector<std::string> context_;
    Access access_;
    TableSharing sharing_;
    // Before the connection, which must close while the claim is held.
    std::unique_ptr<TableClaim> claim_;
    bool claimLost_ = false;
    std::unique_ptr<Connection> connection_;
    std::optional<FileIdentity> identity_;  // of the file the connection reads
    bool replaced_ = false;
    bool snapshotHeld_ = false;
    std::unique_ptr<FolderWatch> watch_;  // while read immutable
    std::unique_ptr<Transaction> write_;
    std::int64_t lastDataVersion_ = -1;   // SQLite's, of the connection
    std::int64_t dataVersion_ = 0;        // ours, across connections
    bool readOnly_ = true;
    TableSchema schema_;
    TableIndexes indexes_;
    bool hasTopicSearchIndex_ = false;
    std::int64_t schemaVersion_ = -1;
    // One per statement text; the texts are few, as values are always bound.
    std::unordered_map<std::string, std::shared_ptr<Statement>> statements_;
};

std::vector<std::string> fileContext(const std::string& path);

}  // namespace zorvane
