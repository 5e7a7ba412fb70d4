#pragma once

#include "ComputerIdentity.h"
#include "NetworkFilesystems.h"
#include "TableClaim.h"

#include <memory>
#include <optional>
#include <string>

namespace zorvane {

// What a table's opening needs to know to share the table safely: which
// filesystem holds it, who opens it, and how claims on a shared folder are
// timed. Tests stand in for the first two.
struct TableSharing {
    FilesystemTypeProbe filesystemType = filesystemTypeOf;
    std::optional<ComputerIdentity> computer;  // this process's when unset
    ClaimTiming timing;
};

// Whether other computers may reach the table's folder as well.
bool inSharedFolder(const std::string& tablePath, const TableSharing& sharing);

// The claim of this computer on a table in a shared folder (see TableClaim);
// nothing for a table on a local disk, or where no claim can be written.
std::unique_ptr<TableClaim> claimIfShared(const std::string& tablePath, const TableSharing& sharing);

}  // namespace zorvane
