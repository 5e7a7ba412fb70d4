#pragma once

#include "ServerAddress.h"
#include "TableIndexBuilder.h"

namespace zorvane::notebin {

// Gives a team's table what notebin create makes beside it and it lacks:
// the index by topic, the trigram index the search uses and the change
// counter with its function and trigger, in one transaction. It never drops
// anything: what is there otherwise than notebin makes it is left for the
// user (notebin check says what to do). Needs the rights of the table's owner.
class ServerIndexBuilder {
public:
    static TableIndexBuilder::Changes update(const ServerAddress& address,
                                            const TableIndexBuilder::Progress& progress);
};

}  // namespace zorvane::notebin
