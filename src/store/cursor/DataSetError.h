#pragma once

#include <stdexcept>
#include <string>

namespace zorvane {

// A cursor operation refused by the cursor's own rules (closed, empty,
// read-only, wrong state, unknown or empty required field).
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorvane
