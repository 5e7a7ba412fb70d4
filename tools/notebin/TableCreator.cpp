#include "TableCreator.h"

#include "FieldValue.h"
#include "SqlValue.h"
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

void fill(SQLite::Database& database, const std::vector<Technote>& technotes)
{
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    database.exec(TableCreator::createTableSql);
    SQLite::Statement insert(database, "INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, "
                                       "Technote) VALUES (?, ?, ?, ?, ?)");
    for (const auto& technote : technotes) {
        bindValues(insert, {textValue(technote.category), textValue(technote.topic),
                            textValue(technote.delphiVersion), textValue(technote.technoteSource),
                            textValue(technote.body)});
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

}  // namespace

void TableCreator::create(const std::string& path, const std::vector<Technote>& technotes)
{
    claimNewFile(path);
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        database.exec("PRAGMA journal_mode = WAL");
        database.exec("PRAGMA synchronous = FULL");
        fill(database, technotes);
    } catch (const SQLite::Exception& e) {
        removeTableFiles(path);
        throw ToolError(path + ": " + e.what());
    }
}

}  // namespace zorvane::notebin
