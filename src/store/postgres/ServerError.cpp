#include "ServerError.h"

#include <sqlite3.h>

namespace zorvane {
namespace {

// SQLSTATE classes and codes: PostgreSQL's documentation, appendix A.
int nearestSqliteCode(const std::string& sqlState)
{
    const auto cls = sqlState.substr(0, 2);
    if (sqlState.empty() || cls == "08" || cls == "57")  // connection, operator intervention (shutdown)
        return SQLITE_CANTOPEN;
    if (sqlState == "55P03" || sqlState == "40P01" || sqlState == "40001")  // lock timeout, deadlock, serialization
        return SQLITE_BUSY;
    if (sqlState == "42501" || sqlState == "25006")  // insufficient privilege, read-only transaction
        return SQLITE_READONLY;
    if (cls == "23")
        return SQLITE_CONSTRAINT;
    if (cls == "53")
        return SQLITE_FULL;
    return SQLITE_ERROR;
}

}  // namespace

ServerError::ServerError(const std::string& text, std::vector<std::string> context, std::string sqlState)
    : EngineError(text, std::move(context), nearestSqliteCode(sqlState))
    , sqlState_(std::move(sqlState))
{
}

bool ServerError::connectionLost() const { return (code() & 0xff) == SQLITE_CANTOPEN; }

}  // namespace zorvane
