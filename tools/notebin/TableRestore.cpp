#include "TableRestore.h"

#include "DurableFile.h"
#include "PartialFile.h"
#include "TableBackup.h"
#include "TableChecker.h"
#include "TableFile.h"
#include "TableLockout.h"
#include "TableSharing.h"
#include "ToolError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zorvane::notebin {
namespace {

namespace fs = std::filesystem;

// The old table's logs, which SQLite would apply to the restored file, and
// the index of the write-ahead log, which it would trust.
constexpr const char* logs[] = {"-wal", "-journal"};
constexpr const char* logIndex = "-shm";
constexpr const char* asideMarker = ".notebin-restore-";

bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The old table's side files out of the way of the restored one: the logs
// renamed aside, so that a failure puts them back, and their index removed.
class OldSideFiles {
public:
    explicit OldSideFiles(std::string table) : table_(std::move(table)) {}
    ~OldSideFiles()
    {
        for (const auto& log : moved_)
            ::rename(aside(log).c_str(), log.c_str());
    }
    OldSideFiles(const OldSideFiles&) = delete;
    OldSideFiles& operator=(const OldSideFiles&) = delete;

    void moveAside()
    {
        for (const auto* suffix : logs) {
            const auto log = table_ + suffix;
            if (!exists(log))
                continue;
            if (::rename(log.c_str(), aside(log).c_str()) != 0)
                throw ToolError(log + ": " + std::strerror(errno));
            moved_.push_back(log);
        }
        const auto index = table_ + logIndex;
        if (::unlink(index.c_str()) != 0 && errno != ENOENT)
            throw ToolError(index + ": " + std::strerror(errno));
    }

    // Once the restored table is in place, the old logs are of no use.
    void discard()
    {
        for (const auto& log : moved_)
            ::unlink(aside(log).c_str());
        moved_.clear();
        syncFolder(parentOf(table_));
    }

private:
    static std::string aside(const std::string& log) { return log + asideMarker + std::to_string(::getpid()); }

    std::string table_;
    std::vector<std::string> moved_;
};

void refuseSameFile(const std::string& backup, const std::string& table)
{
    std::error_code error;
    if (fs::equivalent(backup, table, error))
        throw ToolError(backup + " is the table " + table + " itself");
}

void refuseUnhealthy(const std::string& backup, const std::string& table)
{
    if (!exists(backup))
        throw ToolError(backup + ": no such file; " + table + " was left as it is");
    const auto report = TableChecker::check(backup);
    if (report.healthy)
        return;
    std::string message = backup + ": NOT OK, as notebin check finds; " + table + " was left as it is";
    for (const auto& finding : report.findings)
        message += "\n  " + finding;
    throw ToolError(message);
}

}  // namespace

std::int64_t TableRestore::restore(const std::string& backup, const std::string& table, ProgressLine& progress)
{
    refuseSameFile(backup, table);
    // Locks do not reach other computers: in a shared folder their claim does.
    const auto claim = claimIfShared(table, {});
    const TableLockout lockout(table);
    refuseUnhealthy(backup, table);
    auto source = TableFile::open(backup, TableFile::Access::ReadOnly);
    PartialFile copy(table, "restore", PartialFile::Target::Replaced);
    const auto copyName = "the copy of " + backup + " beside " + table;
    const auto count = TableBackup::copyInto(*source, copy.path(), copyName, progress);
    source.reset();
    OldSideFiles old(table);
    old.moveAside();
    copy.putInPlace();
    old.discard();
    return count;
}

}  // namespace zorvane::notebin
