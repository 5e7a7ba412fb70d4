#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace zorvane {

// One SQLite connection. Every failure of the engine on it comes out as an
// EngineError carrying SQLite's text, its extended code and the context
// lines given here (the file's name), whichever statement failed.
class Connection {
public:
    // sqlite3_open_v2's flags; SQLITE_OPEN_NOMUTEX is added, as a connection
    // serves one thread. Waits up to `busyTimeoutMs` for another program's lock.
    Connection(const std::string& name, int flags, std::vector<std::string> context, int busyTimeoutMs = 0);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return handle_; }
    const std::vector<std::string>& context() const { return *context_; }
    // Shared with the statements, which may end after the connection object.
    std::shared_ptr<const std::vector<std::string>> sharedContext() const { return context_; }

    // Runs SQL that returns no rows, several statements at once if need be.
    void execute(const std::string& sql);
    std::int64_t lastInsertRowid() const;
    bool readOnly() const;
    // Whether a transaction is open (SQLite's autocommit is off).
    bool inTransaction() const;
    // Closing then leaves the log alone: another computer may hold the table now.
    void keepLogOnClose();

    // Raises the failure `result` of an engine call on this connection.
    [[noreturn]] void fail(int result) const;

private:
    sqlite3* handle_ = nullptr;
    std::shared_ptr<const std::vector<std::string>> context_;
};

// The EngineError for `result` on `handle`, its text SQLite's last message.
[[noreturn]] void raiseEngineFailure(sqlite3* handle, int result, const std::vector<std::string>& context);

}  // namespace zorvane
