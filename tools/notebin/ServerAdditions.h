#pragma once

#include "ServerConnection.h"

#include <string>
#include <vector>

namespace zorvane::notebin {

// What notebin create makes beside a team's table (its indexes and the
// change counter with its function and trigger), and how the server holds
// each now: as notebin makes it, not at all, or otherwise. An index is
// compared with one the server makes from the same statement on a temporary
// copy of the table, so that the server's own spelling of its expression is
// what counts.
class ServerAdditions {
public:
    enum class State { Absent, Intact, Altered };

    struct Addition {
        std::string kind;                  // INDEX, TABLE, FUNCTION or TRIGGER, as SQL names it
        std::string name;                  // as the server knows it
        std::vector<std::string> makeSql;  // what notebin create runs to make it
        // Without it as made, programs miss each other's changes or fail to
        // save, rather than only searching more slowly.
        bool needed = false;
        State state = State::Absent;

        // "index notebin_topics", for the user.
        std::string label() const;
        // What removes one not as notebin makes it, for the user to run.
        std::string dropSql() const;
    };

    // In the order notebin create makes them. Runs in the caller's
    // transaction, which it leaves as it found it; table notebin must be there.
    static std::vector<Addition> find(ServerConnection& server);
};

}  // namespace zorvane::notebin
