#pragma once

#include "RecordLocker.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorvane {

// A write lock on one record, held on one byte of a lock file beside the
// table. The lock belongs to this object's own open file description, so a
// second cursor cannot take it even in the same process, and it dies with
// the process: a crash leaves no stale lock.
class RecordLock : public RecordLocker {
public:
    explicit RecordLock(std::string tablePath);
    ~RecordLock() override;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // False when another holder has the record; throws EngineError when the
    // lock file cannot be opened. Releases any record held before.
    bool acquire(std::int64_t rowid) override;
    void release() override;
    std::optional<std::int64_t> held() const override { return held_; }

    static std::string lockFilePath(const std::string& tablePath);

private:
    void openLockFile();

    std::string tablePath_;
    int descriptor_ = -1;
    std::optional<std::int64_t> held_;
};

}  // namespace zorvane
