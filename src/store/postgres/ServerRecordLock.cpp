#include "ServerRecordLock.h"

#include "ServerError.h"

#include <limits>

namespace zorvane {
namespace {

// Advisory locks share one space per database: Ids that fit go under a key
// of the program's own ("Zorv"); others, rare, take the space of one 64-bit key.
constexpr std::int64_t programKey = 0x5A6F7276;

bool fitsTwoKeys(std::int64_t rowid)
{
    return rowid >= std::numeric_limits<std::int32_t>::min() && rowid <= std::numeric_limits<std::int32_t>::max();
}

std::string lockCall(const char* function, std::int64_t rowid)
{
    return fitsTwoKeys(rowid) ? std::string("SELECT ") + function + "(" + std::to_string(programKey) + ", $1::int)"
                              : std::string("SELECT ") + function + "($1::bigint)";
}

}  // namespace

ServerRecordLock::ServerRecordLock(ServerConnection& connection)
    : connection_(connection)
{
}

ServerRecordLock::~ServerRecordLock()
{
    try {
        release();
    } catch (const ServerError&) {
        // A connection that dropped holds nothing any more.
    }
}

bool ServerRecordLock::acquire(std::int64_t rowid)
{
    // The server counts a session's locks on one key: taking it twice would need two releases.
    if (held_ == rowid)
        return true;
    release();
    const auto taken = connection_.run(lockCall("pg_try_advisory_lock", rowid), {rowid});
    if (taken.integer(0, 0) == 0)
        return false;
    held_ = rowid;
    return true;
}

void ServerRecordLock::release()
{
    if (!held_)
        return;
    const auto rowid = *held_;
    held_.reset();
    connection_.run(lockCall("pg_advisory_unlock", rowid), {rowid});
}

}  // namespace zorvane
