#pragma once

#include "ServerAddress.h"

#include <optional>
#include <string>

namespace zorvane::notebin {

// Whether a command's TABLE argument names a team's server rather than a
// table file: a postgresql:// (or postgres://) URI, or the path of a
// Notebin.server file, read as the program reads it.
std::optional<ServerAddress> serverNamedBy(const std::string& argument);

}  // namespace zorvane::notebin
