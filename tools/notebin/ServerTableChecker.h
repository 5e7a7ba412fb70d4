#pragma once

#include "ServerAddress.h"
#include "TableChecker.h"

#include <string>

namespace zorvane::notebin {

// Reads a team's table on its server without changing it: the fields as the
// program reads them, the number of technotes, the database's encoding and
// pg_trgm, and each thing notebin create makes beside the table
// (ServerAdditions). Unhealthy are what makes programs fail or miss each
// other's changes; a missing or altered index only slows the search.
class ServerTableChecker {
public:
    // `named` is how the user named the server, for the commands it suggests.
    static CheckReport check(const ServerAddress& address, const std::string& named);
};

}  // namespace zorvane::notebin
