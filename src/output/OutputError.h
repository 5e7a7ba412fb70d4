#pragma once

#include <stdexcept>
#include <string>

namespace zorvane {

// A technote could not be written to a file or a printer.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorvane
