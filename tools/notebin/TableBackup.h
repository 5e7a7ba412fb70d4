#pragma once

#include <cstdint>
#include <string>

namespace zorvane::notebin {

class ProgressLine;
}  // namespace zorvane::notebin

namespace zorvane {
class TableFile;
}  // namespace zorvane

namespace zorvane::notebin {

// Copies a technote table into a new file while Zorvane and other programs
// read and save in it: all of it as of one moment, the saves still in its
// log included, page for page (page size, indexes and triggers as they are),
// in the table's journal mode. Built under a temporary name (PartialFile),
// so that FILE is never a part copy and never replaces a file.
class TableBackup {
public:
    // The number of technotes copied.
    static std::int64_t copy(const std::string& table, const std::string& file, ProgressLine& progress);
    // Copies the open table into the new, empty file at `path`, which
    // failures call `file`; the number of technotes copied. The copy is on
    // disk when this returns.
    static std::int64_t copyInto(TableFile& source, const std::string& path, const std::string& file,
                                 ProgressLine& progress);
};

}  // namespace zorvane::notebin
