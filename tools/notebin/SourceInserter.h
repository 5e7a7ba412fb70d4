#pragma once

#include "StoredTechnote.h"
#include "TableSource.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorvane::notebin {

// Adds technotes to the table of a source, on either engine, each value as
// it is. On a server, many go in one statement: each statement is a round
// trip, and one count of the change counter, which a long transaction
// would otherwise update once a row, each time more slowly.
class SourceInserter {
public:
    explicit SourceInserter(TableSource& source);

    void insert(StoredTechnote&& technote);
    // Inserts what is still held back; before the transaction is committed.
    void flush();

private:
    TableSource& source_;
    std::size_t rowsPerStatement_;
    std::string fullSql_;  // for rowsPerStatement_ rows
    std::vector<FieldValue> pending_;
};

}  // namespace zorvane::notebin
