#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <memory>

struct pg_result;

namespace zorvane {

// The rows one statement on the server returned, read as the SQLite layer
// reads its own: integers, reals, text and blobs by the column's type.
class ServerResult {
public:
    explicit ServerResult(pg_result* result);
    ~ServerResult();
    ServerResult(ServerResult&&) noexcept;
    ServerResult& operator=(ServerResult&&) noexcept;

    int rows() const;
    int columns() const;
    FieldValue value(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    // Rows a statement without rows changed, as the server counts them.
    std::int64_t changed() const;

private:
    pg_result* result_;
};

}  // namespace zorvane
