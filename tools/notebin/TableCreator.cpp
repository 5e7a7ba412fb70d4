#include "TableCreator.h"

#include "Connection.h"
#include "EngineError.h"
#include "PartialFile.h"
#include "TableIndexBuilder.h"
#include "TechnoteInserter.h"
#include "ToolError.h"
#include "Transaction.h"

#include <sqlite3.h>

namespace zorvane::notebin {
namespace {

// Counts read an index page by page: twice SQLite's usual page size halves
// the pages, and a body of a few kilobytes still fits the page of its row.
constexpr int pageSize = 8192;

void fill(Connection& connection, const TableCreator::Filler& fillTable)
{
    Transaction transaction(connection);
    connection.execute(TableCreator::createTableSql);
    fillTable(connection);
    TableIndexBuilder::update(connection, true);
    transaction.commit();
}

// Builds the table at `path`, closed at the end with everything in the file
// itself: the log is checkpointed into it and gone, so the file alone can be renamed.
void build(const std::string& path, const TableCreator::Filler& fillTable)
{
    // No context lines: the failure is told with the table's name, not the temporary's.
    Connection connection(path, SQLITE_OPEN_READWRITE, {});
    connection.execute("PRAGMA synchronous = FULL");
    connection.execute("PRAGMA page_size = " + std::to_string(pageSize));
    fill(connection, fillTable);
    // Only now: in WAL mode every page of a large first fill would be written twice.
    connection.execute("PRAGMA journal_mode = WAL");
    connection.execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

void TableCreator::create(const std::string& path, const std::vector<Technote>& technotes,
                          const std::string& command)
{
    auto at = technotes.begin();
    create(path, [&](Technote& technote) {
        if (at == technotes.end())
            return false;
        technote = *at++;
        return true;
    }, command);
}

void TableCreator::create(const std::string& path, const Source& next, const std::string& command)
{
    createFilled(path, [&](Connection& connection) {
        TechnoteInserter inserter(connection);
        Technote technote;
        while (next(technote))
            inserter.insert(technote);
    }, command);
}

void TableCreator::createFilled(const std::string& path, const Filler& fillTable, const std::string& command)
{
    PartialFile partial(path, command);
    try {
        build(partial.path(), fillTable);
    } catch (const EngineError& e) {
        throw ToolError(path + ": " + e.what());
    }
    partial.putInPlace();
}

}  // namespace zorvane::notebin
