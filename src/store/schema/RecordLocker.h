#pragma once

#include <cstdint>
#include <optional>

namespace zorvane {

// A write lock on one record of a table, as every engine keeps it: held by
// one cursor at a time, whatever program or computer it is in, and gone when
// its holder is.
class RecordLocker {
public:
    virtual ~RecordLocker() = default;

    // False when another holder has the record; releases any record held before.
    virtual bool acquire(std::int64_t rowid) = 0;
    virtual void release() = 0;
    virtual std::optional<std::int64_t> held() const = 0;
};

}  // namespace zorvane
