#pragma once

#include "EngineError.h"
#include "RowStatement.h"
#include "TableIndexes.h"
#include "TableSchema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <memory>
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
class TableFile {
public:
    enum class Access { ReadWrite, ReadOnly };

    static std::unique_ptr<TableFile> open(const std::string& path, Access access = Access::ReadWrite);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const std::string& path() const { return path_; }
    bool readOnly() const { return readOnly_; }
    const TableSchema& schema() const { return schema_; }
    const TableIndexes& indexes() const { return indexes_; }
    // Whether the table has notebin's full-text index of topics, complete with its triggers.
    bool hasTopicSearchIndex() const { return hasTopicSearchIndex_; }
    // Whether the table has notebin's technote counts per block of row ids, complete with their triggers.
    bool hasBlockCounts() const { return hasBlockCounts_; }
    SQLite::Database& database() { return *database_; }

    // A prepared statement for `sql`, reset and with its bindings cleared.
    SQLite::Statement& statement(const std::string& sql);
    // The same, for reading many rows.
    RowStatement& rowStatement(const std::string& sql);

    // Changes when another connection has committed to the file since the
    // last call. A file read immutable is opened again here once another
    // program has opened or changed it; no statement may be held across.
    std::int64_t dataVersion();
    // Looks for indexes, block counts and the full-text index again when
    // another program changed the file's schema: what was trusted may be gone.
    void takeInSchemaChanges();

    std::vector<std::string> context() const;

    // Runs `action`, turning an SQLite failure into an EngineError naming the file.
    template <class Action>
    decltype(auto) guarded(Action&& action)
    {
        try {
            return action();
        } catch (const SQLite::Exception& e) {
            throw EngineError(e.what(), context(), e.getExtendedErrorCode());
        }
    }

private:
    struct Connection {
        std::unique_ptr<SQLite::Database> database;
        bool immutable;
    };
    static Connection connect(const std::string& path, Access access);
    static std::unique_ptr<SQLite::Database> open(const std::string& name, int flags);

    TableFile(std::string path, Access access, std::unique_ptr<SQLite::Database> database, bool readOnly,
              TableSchema schema);
    void watchWhileImmutable(bool immutable);
    void reopen();
    void readIndexes();
    std::int64_t schemaVersion();
    std::int64_t pragmaValue(const char* pragma);

    std::string path_;
    Access access_;
    std::unique_ptr<SQLite::Database> database_;
    std::unique_ptr<FolderWatch> watch_;  // while read immutable
    std::int64_t lastDataVersion_ = -1;   // SQLite's, of the connection
    std::int64_t dataVersion_ = 0;        // ours, across connections
    bool readOnly_;
    TableSchema schema_;
    TableIndexes indexes_;
    bool hasTopicSearchIndex_ = false;
    bool hasBlockCounts_ = false;
    std::int64_t schemaVersion_ = -1;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    std::unordered_map<std::string, std::unique_ptr<RowStatement>> rowStatements_;
};

std::vector<std::string> fileContext(const std::string& path);

}  // namespace zorvane
