#include "TableCreator.h"

#include "TableIndexBuilder.h"
#include "TechnoteInserter.h"
#include "ToolError.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zorvane::notebin {
namespace {

// Counts read an index page by page: twice SQLite's usual page size halves
// the pages, and a body of a few kilobytes still fits the page of its row.
constexpr int pageSize = 8192;

// Claims the name atomically, so a file that appears meanwhile is not overwritten.
void claimNewFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        if (errno == EEXIST)
            throw ToolError(path + ": file exists; notebin create never overwrites a file");
        throw ToolError(path + ": " + std::strerror(errno));
    }
    ::close(descriptor);
}

void removeTableFiles(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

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

}  // namespace

void TableCreator::create(const std::string& path, const std::vector<Technote>& technotes)
{
    auto at = technotes.begin();
    create(path, [&](Technote& technote) {
        if (at == technotes.end())
            return false;
        technote = *at++;
        return true;
    });
}

void TableCreator::create(const std::string& path, const Source& next)
{
    claimNewFile(path);
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        database.exec("PRAGMA synchronous = FULL");
        database.exec("PRAGMA page_size = " + std::to_string(pageSize));
        fill(database, next);
        // Only now: in WAL mode every page of a large first fill would be written twice.
        database.exec("PRAGMA journal_mode = WAL");
    } catch (const SQLite::Exception& e) {
        removeTableFiles(path);
        throw ToolError(path + ": " + e.what());
    } catch (...) {
        removeTableFiles(path);
        throw;
    }
}

}  // namespace zorvane::notebin
