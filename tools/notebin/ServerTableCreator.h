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

    // What a team's table needs of its database: text in UTF-8, and pg_trgm
    // for the search's index. Each throws ToolError saying what to do.
    static void requireUtf8(ServerConnection& server);
    static void requireTrigrams(ServerConnection& server);
    // The schema the table is made in, quoted as SQL names it.
    static std::string quotedSchema(ServerConnection& server);
    static void analyze(ServerConnection& server);
};

}  // namespace zorvane::notebin
