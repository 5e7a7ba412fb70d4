#pragma once

#include <string>
#include <vector>

namespace zorvane::notebin {

// The locks that show a program has a technote table open, taken against
// every program: SQLite's on the table's -shm (held by each connection in
// WAL mode while it is open) and on the table file (held while it reads or
// writes), and Zorvane's record locks. Taken only when no program holds any
// of them; while this lives, no program can open the table, read it or save
// in it. A program that holds none of them at the moment is not seen: one
// reading immutable (a table in a folder it may not write), or one between
// transactions on a table in a rollback journal mode. The locks belong to
// open file descriptions of their own, so no other descriptor notebin closes
// releases them.
class TableLockout {
public:
    // ToolError naming the program that has the table open, when one has.
    explicit TableLockout(const std::string& table);
    ~TableLockout() = default;
    TableLockout(const TableLockout&) = delete;
    TableLockout& operator=(const TableLockout&) = delete;

private:
    struct Descriptors {
        std::vector<int> open;
        Descriptors() = default;
        ~Descriptors();
        Descriptors(const Descriptors&) = delete;
        Descriptors& operator=(const Descriptors&) = delete;
    };

    void lockOut(const std::string& path, const std::string& refusal);

    Descriptors held_;
};

}  // namespace zorvane::notebin
