#pragma once

#include "CheckFinding.h"

#include "Connection.h"

namespace zorvane::notebin {

// Whether the log of changed topics (table NotebinTopicLog) and its triggers
// are exactly as notebin makes them: only then does Zorvane follow it.
class TopicLogCheck {
public:
    // SQLite failures come out as EngineError.
    static CheckFinding run(Connection& connection);
};

}  // namespace zorvane::notebin
