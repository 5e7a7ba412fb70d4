#include "Connection.h"

#include "EngineError.h"

#include <sqlite3.h>

namespace zorvane {

void raiseEngineFailure(sqlite3* handle, int result, const std::vector<std::string>& context)
{
    // The connection's message and extended code, where the failure left them
    // there; a backup step and a connection that could not be made leave only the result.
    const bool told = handle && sqlite3_errcode(handle) != SQLITE_OK;
    const int code = told ? sqlite3_extended_errcode(handle) : result;
    throw EngineError(told ? sqlite3_errmsg(handle) : sqlite3_errstr(result), context, code);
}

Connection::Connection(const std::string& name, int flags, std::vector<std::string> context, int busyTimeoutMs)
    : context_(std::make_shared<const std::vector<std::string>>(std::move(context)))
{
    const int result = sqlite3_open_v2(name.c_str(), &handle_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        sqlite3* failed = handle_;
        handle_ = nullptr;
        try {
            raiseEngineFailure(failed, result, *context_);
        } catch (...) {
            sqlite3_close_v2(failed);
            throw;
        }
    }
    if (busyTimeoutMs > 0)
        sqlite3_busy_timeout(handle_, busyTimeoutMs);
}

// A statement still held elsewhere keeps the connection open until it is finalized.
Connection::~Connection() { sqlite3_close_v2(handle_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

void Connection::keepLogOnClose() { sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

void Connection::fail(int result) const { raiseEngineFailure(handle_, result, *context_); }

void Connection::execute(const std::string& sql)
{
    const int result = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result);
}

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(handle_); }

bool Connection::readOnly() const { return sqlite3_db_readonly(handle_, "main") == 1; }

}  // namespace zorvane
