#include "TableCopy.h"

#include "ServerConnection.h"
#include "ServerSql.h"
#include "ServerTableCreator.h"
#include "ServerTarget.h"
#include "ServerValue.h"
#include "Statement.h"
#include "TableCreator.h"
#include "TableRows.h"
#include "TableSchema.h"
#include "ToolError.h"

namespace zorvane::notebin {
namespace {

void noCount(std::uint64_t) {}

void insertIntoServer(ServerConnection& server, const TableRow& row)
{
    std::vector<FieldValue> values{row.number};
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        if (const char* why = unfitForServer(row.values[i]))
            throw ToolError("technote Id " + std::to_string(row.number) + ", field " +
                            std::string(TableSchema::technoteFields[i]) + ": the server cannot hold this value: " +
                            why + "; nothing was copied");
        values.push_back(row.values[i]);
    }
    server.run("INSERT INTO " + std::string(ServerSql::tableName) + " (" + ServerSql::technoteColumns() +
                   ") VALUES ($1, $2, $3, $4, $5, $6)",
               values);
}

std::int64_t writeToServer(ServerConnection& server, const std::string& from)
{
    std::int64_t copied = 0;
    ServerTableCreator::create(server, [&](ServerConnection& target) {
        readRows(from, noCount, [&](const TableRow& row) {
            insertIntoServer(target, row);
            ++copied;
        });
        // New technotes get Ids after the copied ones.
        target.execute("SELECT setval(pg_get_serial_sequence('" + std::string(ServerSql::tableName) +
                       "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + ServerSql::tableName);
    });
    return copied;
}

std::int64_t writeToFile(const std::string& path, const std::string& from)
{
    std::int64_t copied = 0;
    TableCreator::createFilled(path, [&](Connection& connection) {
        Statement insert(connection, "INSERT INTO Notebin (Id, Category, Topic, DelphiVersion, TechnoteSource, "
                                     "Technote) VALUES (?, ?, ?, ?, ?, ?)");
        readRows(from, noCount, [&](const TableRow& row) {
            insert.bind(1, row.number);
            for (std::size_t i = 0; i < row.values.size(); ++i)
                insert.bind(static_cast<int>(i) + 2, row.values[i]);
            insert.run();
            ++copied;
        });
    }, "copy");
    return copied;
}

}  // namespace

TableCopy::Done TableCopy::copy(const std::string& from, const std::string& to)
{
    const auto fromServer = serverNamedBy(from);
    const auto toServer = serverNamedBy(to);
    Done done{fromServer ? fromServer->description() : from, toServer ? toServer->description() : to, 0,
              toServer.has_value()};
    if (toServer) {
        ServerConnection target(*toServer);
        done.technotes = writeToServer(target, from);
    } else {
        done.technotes = writeToFile(to, from);
    }
    return done;
}

}  // namespace zorvane::notebin
