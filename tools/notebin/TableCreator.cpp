#include "TableCreator.h"

#include "PartialFile.h"
#include "TableIndexBuilder.h"
#include "TechnoteInserter.h"
#include "ToolError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace zorvane::notebin {
namespace {

// Counts read an index page by page: twice SQLite's usual page size halves
// the pages, and a body of a few kilobytes still fits the page of its row.
constexpr int pageSize = 8192;

void fill(SQLite::Database& database, const TableCreator::Source& next)
{
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    database.exec(TableCreator::createTableSql);
    TechnoteInserter inserter(database);
    Technote technote;
    while (next(technote))
        inserter.insert(technote);
    TableIndexBuilder::addMissing(database, true);
    transaction.commit();
}

// Builds the table at `path`, closed at the end with everything in the file
// itself: the log is checkpointed into it and gone, so the file alone can be renamed.
void build(const std::string& path, const TableCreator::Source& next)
{
    SQLite::Database database(path, SQLite::OPEN_READWRITE);
    database.exec("PRAGMA synchronous = FULL");
    database.exec("PRAGMA page_size = " + std::to_string(pageSize));
    fill(database, next);
    // Only now: in WAL mode every page of a large first fill would be written twice.
    database.exec("PRAGMA journal_mode = WAL");
    database.exec("PRAGMA wal_checkpoint(TRUNCATE)");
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
    PartialFile partial(path, command);
    try {
        build(partial.path(), next);
    } catch (const SQLite::Exception& e) {
        throw ToolError(path + ": " + e.what());
    }
    partial.putInPlace();
}

}  // namespace zorvane::notebin
