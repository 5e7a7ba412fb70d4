#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zorvane {

// A prepared statement whose rows are read straight through SQLite's own
// interface: a grid's page holds hundreds of values, and the wrapper would
// reach each of them through a shared pointer of its own. Failures come out
// as SQLite::Exception, like the wrapper's.
class RowStatement {
public:
    RowStatement(sqlite3* connection, const std::string& sql);
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    // Starts over with these parameter values.
    void bind(const std::vector<FieldValue>& values);
    // Steps to the next row; false when there is none.
    bool step();
    // Ends the read, so the statement holds no transaction open.
    void reset();

    std::int64_t integer(int column) const;
    FieldValue value(int column) const;

private:
    void check(int result) const;

    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace zorvane
