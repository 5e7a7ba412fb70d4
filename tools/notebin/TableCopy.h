#pragma once

#include <cstdint>
#include <string>

namespace zorvane::notebin {

// Moves a library between a table file and a team's server, either way (or
// between two of either), into a new table made in one transaction: every
// technote with its Id, each value as it is. The server holds text only, in
// UTF-8 without NUL: a value it cannot hold is refused, naming the technote
// and the field, and nothing is copied.
class TableCopy {
public:
    struct Done {
        std::string from;  // as messages name it
        std::string to;
        std::int64_t technotes;
        bool toServer;
    };

    // `from` and `to` are table files, Notebin.server files or postgresql:// URIs.
    static Done copy(const std::string& from, const std::string& to);
};

}  // namespace zorvane::notebin
