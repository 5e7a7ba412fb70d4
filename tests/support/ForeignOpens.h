#pragma once

#include <string>
#include <vector>

namespace zorvane::test {

// Watches every open of a file in this process. A file that SQLite or the
// record-lock code opened (a table, its -wal and -shm, its lock file) is
// theirs alone: closing any other descriptor of it would drop their POSIX
// locks. An open of such a file by any other code, even one closed again at
// once, is recorded with the stack that made it.
//
// Linking this in replaces open(), openat(), fopen() and their variants for
// the whole process; the executable must export its symbols (ENABLE_EXPORTS)
// so the libraries' calls reach them and callers can be told apart.
class ForeignOpens {
public:
    // What was recorded since the last call, one description per open; clears the record.
    static std::vector<std::string> take();
};

}  // namespace zorvane::test
