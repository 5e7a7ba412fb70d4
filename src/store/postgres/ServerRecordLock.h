#pragma once

#include "RecordLocker.h"
#include "ServerConnection.h"

#include <cstdint>
#include <optional>

namespace zorvane {

// A write lock on one record that every program on every computer sees: a
// session advisory lock on the server, keyed by the record's Id. It belongs
// to one connection, so a second cursor cannot take it even in the same
// process, and the server lets go of it when the program dies or its
// connection drops: a crashed computer never leaves a record locked.
class ServerRecordLock : public RecordLocker {
public:
    explicit ServerRecordLock(ServerConnection& connection);
    ~ServerRecordLock() override;
    ServerRecordLock(const ServerRecordLock&) = delete;
    ServerRecordLock& operator=(const ServerRecordLock&) = delete;

    // False when another holder has the record; releases any record held before.
    bool acquire(std::int64_t rowid) override;
    void release() override;
    std::optional<std::int64_t> held() const override { return held_; }

private:
    ServerConnection& connection_;
    std::optional<std::int64_t> held_;
};

}  // namespace zorvane
