/*
 * Tells from the type of the filesystem under a table's folder whether it is a network one, and
 * takes a claim on the table only then.
 */
#include "TableSharing.h"

#include <filesystem>

namespace zorvane {

bool inSharedFolder(const std::string& tablePath, const TableSharing& sharing)
{
    // The path is made absolute first, as a bare file name has no parent folder to probe. An
    // undetermined type counts as not shared.
    const auto type = sharing.filesystemType(std::filesystem::absolute(tablePath).parent_path().string());
    return type && networkFilesystemName(*type);
}

std::unique_ptr<TableClaim> claimIfShared(const std::string& tablePath, const TableSharing& sharing)
{
    if (!inSharedFolder(tablePath, sharing))
        return nullptr;
    return TableClaim::take(tablePath, sharing.computer.value_or(ComputerIdentity::ofThisProcess()),
                            sharing.timing);
}

}  // namespace zorvane
