#include "TableProbe.h"

#include <sqlite3.h>

namespace zorvane::test {
namespace {

// Another program may hold the file's locks for a moment while it saves: the
// probe waits as any reader would rather than report that moment.
constexpr int busyTimeoutMs = 10000;

}  // namespace

std::string TableProbe::execute(const std::string& statements) const
{
    sqlite3* db = nullptr;
    std::string message;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) {
        message = sqlite3_errmsg(db);
    } else {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        char* error = nullptr;
        if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            message = error ? error : "failed";
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return message;
}

std::vector<std::string> TableProbe::column(const std::string& query) const
{
    sqlite3* db = nullptr;
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, busyTimeoutMs) == SQLITE_OK && sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
    } else {
        values.push_back("<error: " + std::string(sqlite3_errmsg(db)) + ">");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

std::string TableProbe::scalar(const std::string& query) const
{
    auto values = column(query);
    return values.empty() ? "<none>" : values.front();
}

}  // namespace zorvane::test
