#pragma once

#include "ServerConnection.h"

namespace zorvane::notebin {

// Whether the role notebin connects as may do what a command needs with the
// server's table notebin, told before anything is done: a role without
// rights would otherwise see no columns and be told there is no table.
class ServerTableAccess {
public:
    enum class Need { Read, Add, Own };

    // Throws ToolError naming the server: no table, or a permission denied.
    static void require(ServerConnection& server, Need need);
};

}  // namespace zorvane::notebin
