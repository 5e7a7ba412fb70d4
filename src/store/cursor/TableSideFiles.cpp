/*
 * Lists the files that belong to a table and decides whether a path leads to one of them.
 * isTableFile tries the table first, then each path from tableSideFiles, comparing by identity on
 * disk and then by resolved name.
 */
#include "TableSideFiles.h"

#include "RecordLock.h"
#include "TableClaim.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace zorvane {
namespace {

// stat follows symlinks, so links of either kind match; a path that cannot be read, such as a file
// not created yet, matches nothing here.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// weakly_canonical resolves the part of a path that exists and tidies the rest, so two spellings
// of a missing file still compare equal.
bool sameName(const std::string& a, const std::string& b)
{
    std::error_code failed;
    const auto first = std::filesystem::weakly_canonical(a, failed);
    if (failed)
        return false;
    const auto second = std::filesystem::weakly_canonical(b, failed);
    return !failed && first == second;
}

}  // namespace

std::vector<std::string> tableSideFiles(const std::string& tablePath)
{
    return {tablePath + "-wal", tablePath + "-shm", RecordLock::lockFilePath(tablePath),
            TableClaim::claimFilePath(tablePath)};
}

bool isTableFile(const std::string& candidate, const std::string& tablePath)
{
    if (sameFile(candidate, tablePath) || sameName(candidate, tablePath))
        return true;
    for (const auto& side : tableSideFiles(tablePath)) {
        if (sameFile(candidate, side) || sameName(candidate, side))
            return true;
    }
    return false;
}

}  // namespace zorvane
