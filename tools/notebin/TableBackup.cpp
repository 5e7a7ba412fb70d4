#include "TableBackup.h"

#include "Connection.h"
#include "DurableFile.h"
#include "PartialFile.h"
#include "ProgressLine.h"
#include "Statement.h"
#include "TableFile.h"
#include "ToolError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zorvane::notebin {
namespace {

// A step's pages are copied under SQLite's lock of the source; small steps
// let the progress line move, and they cost nothing more (one snapshot throughout).
constexpr int pagesPerStep = 256;

std::string pragmaText(Connection& connection, const std::string& pragma)
{
    Statement query(connection, "PRAGMA " + pragma);
    query.step();
    return query.text(0);
}

std::int64_t technotes(TableFile& file)
{
    Statement count(file.connection(), "SELECT count(*) FROM " + file.schema().quotedTable());
    count.step();
    return count.integer(0);
}

using Backup = std::unique_ptr<sqlite3_backup, decltype(&sqlite3_backup_finish)>;

// Every step copies from the snapshot of the caller's read transaction: an
// incremental backup outside one would start again at each commit of another
// program and, under a steady writer, might never end.
void copyPages(Connection& from, Connection& to, ProgressLine& progress)
{
    Backup backup(sqlite3_backup_init(to.handle(), "main", from.handle(), "main"), &sqlite3_backup_finish);
    if (!backup)
        to.fail(sqlite3_errcode(to.handle()));
    for (;;) {
        const int result = sqlite3_backup_step(backup.get(), pagesPerStep);
        const int total = sqlite3_backup_pagecount(backup.get());
        progress.setTotal(static_cast<std::uint64_t>(total));
        progress.advanceTo(static_cast<std::uint64_t>(total - sqlite3_backup_remaining(backup.get())));
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_OK)
            to.fail(result);
    }
    // Finishing reports a failure the last step left behind.
    if (const int result = sqlite3_backup_finish(backup.release()); result != SQLITE_OK)
        to.fail(result);
}

// Gives the closed copy the table's journal mode with nothing left in a log
// beside it, so that the file alone is the copy.
void settle(Connection& copy, const std::string& journalMode)
{
    copy.execute("PRAGMA journal_mode = " + journalMode);
    if (journalMode == "wal")
        copy.execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

std::int64_t TableBackup::copy(const std::string& table, const std::string& file, ProgressLine& progress)
{
    auto source = TableFile::open(table, TableFile::Access::ReadOnly);
    PartialFile partial(file, "backup");
    const auto count = copyInto(*source, partial.path(), file, progress);
    partial.putInPlace();
    return count;
}

std::int64_t TableBackup::copyInto(TableFile& source, const std::string& path, const std::string& file,
                                   ProgressLine& progress)
{
    auto& from = source.connection();
    from.execute("BEGIN");
    // The read transaction starts with the first read: from here on the snapshot is fixed.
    const auto count = technotes(source);
    const auto journalMode = pragmaText(from, "journal_mode");
    try {
        // No context lines: the failure is told with the copy's name, not the temporary's.
        Connection to(path, SQLITE_OPEN_READWRITE, {});
        to.execute("PRAGMA synchronous = FULL");
        copyPages(from, to, progress);
        settle(to, journalMode);
    } catch (const EngineError& e) {
        // The table's snapshot ends with its connection.
        throw ToolError(file + ": " + e.what());
    }
    from.execute("COMMIT");
    // On disk before any name points to it, whatever the journal mode left to sync.
    if (!syncedFile(path))
        throw ToolError(file + ": " + std::strerror(errno));
    return count;
}

}  // namespace zorvane::notebin
