#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <vector>

namespace zorvane {

// A statement as the cursor runs it on either engine: values bound in
// order, then rows stepped through and read by column.
class RowStatement {
public:
    virtual ~RowStatement() = default;

    // Starts over with these values for the parameters, in order.
    virtual RowStatement& bindAll(const std::vector<FieldValue>& values) = 0;
    // Steps to the next row; false when there is none.
    virtual bool step() = 0;
    // Steps through to the end, for statements that return no rows.
    virtual void run() = 0;
    // Ends the read, so the statement holds nothing open.
    virtual void reset() = 0;

    virtual int columns() const = 0;
    // A NULL reads as 0.
    virtual std::int64_t integer(int column) const = 0;
    virtual FieldValue value(int column) const = 0;
};

}  // namespace zorvane
