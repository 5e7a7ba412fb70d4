#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zorvane::notebin {

// Writes every technote of a table to a file of its own in the layout of
// Zorvane's Extract command, named after its record number and topic.
class TechnoteExporter {
public:
    // Never overwrites a file unless `force`; then the files are replaced.
    TechnoteExporter(std::string table, std::string folder, bool force, std::ostream& err);

    // Makes the folder when it is missing. Throws ToolError before writing
    // anything when a file is in the way; returns how many it wrote.
    std::size_t exportAll();

    // "000017 HOW TO PRINT.txt": the record number, then the topic without
    // the characters a file name cannot or should not hold.
    static std::string fileName(std::int64_t recordNumber, std::string_view topic);

private:
    void refuseToOverwrite();
    void writeFile(const std::string& name, const std::string& text) const;

    std::string table_;
    std::string folder_;
    bool force_;
    std::ostream& err_;
};

}  // namespace zorvane::notebin
