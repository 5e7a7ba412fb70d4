#pragma once

#include "EngineError.h"
#include "HeldStatement.h"
#include "RecordLocker.h"
#include "TableIndexes.h"
#include "TableSchema.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorvane {

// Where a cursor's table lives, as the cursor sees it whatever the engine:
// a table file on this computer (TableFile) or a team's table on a
// PostgreSQL server (ServerTable). Each cursor has one of its own.
class TableSource {
public:
    enum class Engine { SQLite, PostgreSQL };

    TableSource();
    virtual ~TableSource();
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    virtual Engine engine() const = 0;
    virtual bool readOnly() const = 0;
    virtual const TableSchema& schema() const = 0;
    // Indexes to count over by name (SQLite's INDEXED BY); none where the engine chooses.
    virtual const TableIndexes& indexes() const = 0;
    // A query reading the number of rows, where the engine keeps it; empty where only counting tells.
    virtual std::string keptCountSql() const = 0;
    // Whether notebin's trigram full-text index of topics may narrow a search.
    virtual bool hasTopicSearchIndex() const = 0;
    // Lines that name the table in messages: its file, or its server.
    virtual const std::vector<std::string>& context() const = 0;

    // A statement for `sql`, whose values are `?` in order.
    virtual HeldStatement statement(const std::string& sql) = 0;
    // Changes when another program has committed a change since the last call.
    virtual std::int64_t dataVersion() = 0;
    // Whether the table the source reads was replaced by another since the last call.
    virtual bool takeReplacement() = 0;
    // Finds again what the table's structure offers once another program changed it.
    virtual void takeInSchemaChanges() = 0;

    // The reads of one command see one state of the table (see TableFile).
    virtual void holdSnapshot() = 0;
    virtual void endSnapshot() = 0;
    // Ends every source's snapshot: the command is over.
    static void endSnapshots();

    // Fails unless the table may be written now, and ends the snapshot.
    virtual void checkBeforeWrite() = 0;
    // A write transaction: it waits for or fails on another writer before anything changes.
    virtual void beginWrite() = 0;
    virtual void commitWrite() = 0;
    // Never fails: a connection already gone has nothing left to undo.
    virtual void rollbackWrite() noexcept = 0;
    // The row id the last insert through this source gave its row.
    virtual std::int64_t lastInsertRowid() = 0;

    // A lock on one record that other programs reading this table respect.
    virtual std::unique_ptr<RecordLocker> recordLock() = 0;
    // The condition that `column` is one of a JSON array of integers bound as one value.
    virtual std::string inList(const std::string& column) const = 0;
};

// A commit whose answer never came: the connection went while the server
// committed, so only a fresh read of the table tells whether it did.
class CommitUnconfirmed : public EngineError {
public:
    using EngineError::EngineError;
};

// A write transaction of a source, rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(TableSource& source);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    TableSource& source_;
    bool open_ = true;
};

}  // namespace zorvane
