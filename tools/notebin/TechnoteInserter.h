#pragma once

#include "Technote.h"

#include "Connection.h"
#include "Statement.h"

namespace zorvane::notebin {

// Adds technotes to table Notebin of an open database, an empty field as a
// blank (NULL) one, as the program stores it.
class TechnoteInserter {
public:
    explicit TechnoteInserter(Connection& connection);

    // The text is bound without a copy: it must not change until this returns.
    void insert(const Technote& technote);

private:
    Statement statement_;
};

}  // namespace zorvane::notebin
