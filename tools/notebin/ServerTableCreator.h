#pragma once

#include "ServerConnection.h"

#include <functional>
#include <string>
#include <vector>

namespace zorvane::notebin {

// Makes a team's table on a PostgreSQL server, as notebin create makes a
// file: table notebin with the same fields and widths, its index by topic,
// the trigram index the search uses and the change counter the programs'
// ticks read, filled and committed in one transaction. Never replaces a
// table that is there.
class ServerTableCreator {
public:
    // Adds the technotes, inside the transaction that makes the table.
    using Filler = std::function<void(ServerConnection&)>;

    static void create(ServerConnection& server, const Filler& fill);
    // The statements that give a team's role what it needs and no more,
    // ROLE standing for the role's name.
    static std::vector<std::string> grants();
};

}  // namespace zorvane::notebin
