#pragma once

#include "StoredTechnote.h"
#include "Technote.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zorvane::notebin {

// Adds technotes to table Notebin of an open database, an empty field as a
// blank (NULL) one, as the program stores it.
class TechnoteInserter {
public:
    explicit TechnoteInserter(SQLite::Database& database);

    // The text is bound without a copy: it must not change until this returns.
    void insert(const Technote& technote);
    // Each value as it is, in its storage class: the empty text stays empty.
    void insert(const StoredTechnote& technote);

private:
    SQLite::Statement statement_;
};

}  // namespace zorvane::notebin
