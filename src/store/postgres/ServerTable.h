#pragma once

#include "EngineError.h"
#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerSql.h"
#include "TableSource.h"

#include <memory>

namespace zorvane {

// A team's table on a PostgreSQL server, as a cursor reads and writes it:
// table notebin over a connection of the cursor's own. Other computers'
// changes show through the server's change counter, one row read at each
// tick; the reads of one command share one snapshot (REPEATABLE READ); a
// connection lost is made again at the next command.
class ServerTable : public TableSource {
public:
    // Throws ServerError (naming the server) when it cannot be reached or
    // the table is not there as notebin makes it.
    static std::unique_ptr<ServerTable> open(const ServerAddress& address);
    // A failure met while opening the table, with the line every such message ends with.
    static EngineError openFailure(const EngineError& e);
    // Ends the sessions kept from closed tables, as the program's end does.
    static void endKeptSessions();

    ~ServerTable() override;

    Engine engine() const override { return Engine::PostgreSQL; }
    bool readOnly() const override { return readOnly_; }
    const TableSchema& schema() const override { return schema_; }
    const TableIndexes& indexes() const override { return indexes_; }
    std::string keptCountSql() const override { return ServerSql::readTechnoteCount(); }
    bool hasTopicSearchIndex() const override { return false; }
    const std::vector<std::string>& context() const override { return context_; }

    HeldStatement statement(const std::string& sql) override;
    std::int64_t dataVersion() override;
    bool takeReplacement() override { return false; }
    void takeInSchemaChanges() override {}

    void holdSnapshot() override;
    void endSnapshot() override;
    // Ends every read snapshot of the process on this table: the program's
    // other cursors read what the write leaves, as on a table file.
    void checkBeforeWrite() override;
    void beginWrite() override;
    void commitWrite() override;
    void rollbackWrite() noexcept override;
    std::int64_t lastInsertRowid() override;

    std::unique_ptr<RecordLocker> recordLock() override;
    std::string inList(const std::string& column) const override;

private:
    explicit ServerTable(std::unique_ptr<ServerConnection> session);
    // The table over `session`, its structure read.
    static std::unique_ptr<ServerTable> over(std::unique_ptr<ServerConnection> session);
    void readSchema();
    // A connection the server dropped (a restart) is made again here.
    void keepConnected();

    std::unique_ptr<ServerConnection> connection_;
    std::vector<std::string> context_;
    TableSchema schema_;
    TableIndexes indexes_;
    bool readOnly_ = false;
    bool snapshotHeld_ = false;
    bool writing_ = false;
    std::int64_t lastChanges_ = -1;
    std::int64_t dataVersion_ = 0;
};

}  // namespace zorvane
