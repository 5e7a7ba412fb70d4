#include "FloorConnection.h"

#include <stdexcept>

namespace zorvane::bench {

FloorConnection::FloorConnection(const std::string& path)
{
    // Without the locking a connection shared between threads needs, as the program's own connections.
    if (sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(path + ": " + sqlite3_errmsg(connection_));
    // The program's own setting: a saved technote survives a power cut.
    execute("PRAGMA synchronous = FULL");
}

FloorConnection::~FloorConnection()
{
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(connection_);
}

sqlite3_stmt* FloorConnection::statement(const std::string& sql)
{
    auto& slot = statements_[sql];
    if (!slot && sqlite3_prepare_v2(connection_, sql.c_str(), -1, &slot, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(connection_));
    sqlite3_reset(slot);
    return slot;
}

std::int64_t FloorConnection::integer(const std::string& sql)
{
    auto* query = statement(sql);
    sqlite3_step(query);
    const auto value = sqlite3_column_int64(query, 0);
    sqlite3_reset(query);
    return value;
}

void FloorConnection::execute(const std::string& sql)
{
    if (sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(connection_));
}

std::int64_t FloorConnection::readRows(sqlite3_stmt* statement, int first, int last)
{
    std::int64_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = first; column <= last; ++column) {
            sqlite3_column_text(statement, column);
            bytes += sqlite3_column_bytes(statement, column);
        }
    }
    sqlite3_reset(statement);
    return bytes;
}

}  // namespace zorvane::bench
