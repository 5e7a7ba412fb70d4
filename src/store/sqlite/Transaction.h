#pragma once

namespace zorvane {

class Connection;

// A transaction, rolled back unless committed. A write transaction takes the
// write lock at once, so it waits for or fails on another writer before
// anything is changed; a read transaction keeps one snapshot throughout.
class Transaction {
public:
    enum class Kind { Write, Read };

    explicit Transaction(Connection& connection, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace zorvane
