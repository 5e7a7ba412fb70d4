#pragma once

#include "CheckFinding.h"

#include "Connection.h"

namespace zorvane::notebin {

// Whether the technote counts per block of row ids (table NotebinBlocks)
// still match the table, and whether their triggers are there to keep them so.
class BlockCountsCheck {
public:
    // SQLite failures come out as EngineError.
    static CheckFinding run(Connection& connection);
};

}  // namespace zorvane::notebin
