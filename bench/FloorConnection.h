#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

namespace zorvane::bench {

// SQLite on its own, with nothing of Zorvane in between: what each operation
// is measured against. Statements are prepared once and reused, as the
// program's are.
class FloorConnection {
public:
    explicit FloorConnection(const std::string& path);
    ~FloorConnection();
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    sqlite3* handle() const { return connection_; }

    // The statement for `sql`, reset and ready to bind and step.
    sqlite3_stmt* statement(const std::string& sql);
    std::int64_t integer(const std::string& sql);
    void execute(const std::string& sql);
    // Steps through the rows of a statement, reading the text of columns
    // [first, last]; the number of bytes read, which nothing may optimise away.
    static std::int64_t readRows(sqlite3_stmt* statement, int first, int last);

private:
    sqlite3* connection_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace zorvane::bench
