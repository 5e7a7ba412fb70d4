#pragma once

#include "EngineError.h"

#include <string>
#include <vector>

namespace zorvane {

// A failure reported by the PostgreSQL server or by libpq on the way to it.
// Its code is the nearest SQLite result code, so that what the cursor does
// about a lock, a refusal or a lost table is the same on both engines; the
// server's own SQLSTATE is kept beside it.
class ServerError : public EngineError {
public:
    ServerError(const std::string& text, std::vector<std::string> context, std::string sqlState);

    // Five characters, such as "42501" for a permission denied; empty when
    // the connection failed before the server answered.
    const std::string& sqlState() const { return sqlState_; }
    bool connectionLost() const;

private:
    std::string sqlState_;
};

}  // namespace zorvane
