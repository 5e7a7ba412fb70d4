#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorvane {

class Connection;

// The row ids a search found, which a cursor's statements test their rows
// against by a bound handle: `zorvane_found(?, rowid)`. A set given once
// never changes, and a handle is never given twice, so a statement cannot
// test against the wrong rows; a handle whose set is gone finds nothing.
class FoundRows {
public:
    static std::shared_ptr<const FoundRows> make(std::vector<std::int64_t> rowids);
    ~FoundRows();
    FoundRows(const FoundRows&) = delete;
    FoundRows& operator=(const FoundRows&) = delete;

    std::int64_t handle() const { return handle_; }
    std::size_t size() const { return size_; }
    bool contains(std::int64_t rowid) const;

    // The condition that a row is one of the set whose handle is its parameter.
    static std::string condition(const std::string& rowid);
    // Teaches a connection the function of the condition. Only statements
    // of the program may call it, never a view or trigger of the file.
    static void teach(Connection& connection);

private:
    FoundRows(std::int64_t handle, std::vector<std::int64_t> rowids);

    std::int64_t handle_;
    std::size_t size_;
    // Close-packed rows (most large results) as one bit per row id from the
    // lowest, which takes less room than their list and answers at once.
    std::int64_t lowest_ = 0;
    std::vector<std::uint64_t> bits_;
    std::vector<std::int64_t> rowids_;  // in order, when the bits would take more room
};

}  // namespace zorvane
