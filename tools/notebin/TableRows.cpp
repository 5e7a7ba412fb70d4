#include "TableRows.h"

#include "ServerConnection.h"
#include "ServerSql.h"
#include "ServerTableAccess.h"
#include "ServerTarget.h"
#include "Statement.h"
#include "TableFile.h"
#include "Transaction.h"

namespace zorvane::notebin {
namespace {

// Rows come from the server a batch at a time, all in one snapshot.
constexpr int fetchedRows = 1000;

void readServerRows(const ServerAddress& address, const std::function<void(std::uint64_t)>& start,
                    const std::function<void(const TableRow&)>& take)
{
    ServerConnection server(address);
    // As every other command says it: no table, or no right to read it, rather than the server's own words.
    ServerTableAccess::require(server, ServerTableAccess::Need::Read);
    const std::string table = ServerSql::tableName;
    server.execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    start(static_cast<std::uint64_t>(server.run("SELECT count(*) FROM " + table).integer(0, 0)));
    server.execute("DECLARE technotes NO SCROLL CURSOR FOR SELECT " + ServerSql::technoteColumns() + " FROM " + table +
                   " ORDER BY id");
    TableRow row;
    while (true) {
        const auto batch = server.run("FETCH " + std::to_string(fetchedRows) + " FROM technotes");
        for (int at = 0; at < batch.rows(); ++at) {
            row.number = batch.integer(at, 0);
            for (std::size_t i = 0; i < row.values.size(); ++i)
                row.values[i] = batch.value(at, static_cast<int>(i) + 1);
            take(row);
        }
        if (batch.rows() < fetchedRows)
            break;
    }
    server.execute("COMMIT");
}

}  // namespace

void readRows(const std::string& table, const std::function<void(std::uint64_t)>& start,
              const std::function<void(const TableRow&)>& take)
{
    if (const auto server = serverNamedBy(table))
        return readServerRows(*server, start, take);
    auto file = TableFile::open(table, TableFile::Access::ReadOnly);
    const auto& schema = file->schema();
    std::string columns = schema.rowid();
    for (auto name : TableSchema::technoteFields)
        columns += ", " + schema.column(*schema.fieldIndex(name));
    Transaction transaction(file->connection(), Transaction::Kind::Read);
    Statement count(file->connection(), "SELECT count(*) FROM " + schema.quotedTable());
    count.step();
    start(static_cast<std::uint64_t>(count.integer(0)));
    Statement query(file->connection(), "SELECT " + columns + " FROM " + schema.quotedTable() + " ORDER BY " +
                                            schema.rowid());
    TableRow row;
    while (query.step()) {
        row.number = query.integer(0);
        for (std::size_t i = 0; i < row.values.size(); ++i)
            row.values[i] = query.value(static_cast<int>(i) + 1);
        take(row);
    }
}

}  // namespace zorvane::notebin
