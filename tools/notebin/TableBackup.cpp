#include "TableBackup.h"

#include "PartialFile.h"
#include "ProgressLine.h"
#include "TableFile.h"
#include "ToolError.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace zorvane::notebin {
namespace {

// A step's pages are copied under SQLite's lock of the source; small steps
// let the progress line move, and they cost nothing more (one snapshot throughout).
constexpr int pagesPerStep = 256;

std::string pragmaText(SQLite::Database& database, const std::string& pragma)
{
    SQLite::Statement query(database, "PRAGMA " + pragma);
    query.executeStep();
    return query.getColumn(0).getString();
}

std::int64_t technotes(TableFile& file)
{
    SQLite::Statement count(file.database(), "SELECT count(*) FROM " + file.schema().quotedTable());
    count.executeStep();
    return count.getColumn(0).getInt64();
}

// Every step copies from the snapshot of the caller's read transaction: an
// incremental backup outside one would start again at each commit of another
// program and, under a steady writer, might never end.
void copyPages(SQLite::Database& from, SQLite::Database& to, ProgressLine& progress)
{
    SQLite::Backup backup(to, from);
    for (;;) {
        const int result = backup.executeStep(pagesPerStep);
        progress.setTotal(static_cast<std::uint64_t>(backup.getTotalPageCount()));
        progress.advanceTo(static_cast<std::uint64_t>(backup.getTotalPageCount() - backup.getRemainingPageCount()));
        if (result == SQLITE_DONE)
            return;
        if (result != SQLITE_OK)
            throw SQLite::Exception(to.getHandle(), result);
    }
}

// Gives the closed copy the table's journal mode with nothing left in a log
// beside it, so that the file alone is the copy.
void settle(SQLite::Database& copy, const std::string& journalMode)
{
    copy.exec("PRAGMA journal_mode = " + journalMode);
    if (journalMode == "wal")
        copy.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

std::int64_t TableBackup::copy(const std::string& table, const std::string& file, ProgressLine& progress)
{
    auto source = TableFile::open(table, TableFile::Access::ReadOnly);
    PartialFile partial(file, "backup");
    const auto count = source->guarded([&] {
        SQLite::Database& from = source->database();
        from.exec("BEGIN");
        // The read transaction starts with the first read: from here on the snapshot is fixed.
        const auto copied = technotes(*source);
        const auto journalMode = pragmaText(from, "journal_mode");
        try {
            SQLite::Database to(partial.path(), SQLite::OPEN_READWRITE);
            to.exec("PRAGMA synchronous = FULL");
            copyPages(from, to, progress);
            settle(to, journalMode);
        } catch (const SQLite::Exception& e) {
            // The table's snapshot ends with its connection.
            throw ToolError(file + ": " + e.what());
        }
        from.exec("COMMIT");
        return copied;
    });
    partial.putInPlace();
    return count;
}

}  // namespace zorvane::notebin
