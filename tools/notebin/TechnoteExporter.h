#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zorvane::notebin {

enum class ExportFormat {
    JsonLines,  // every value exactly, in one file (TechnoteJsonLines)
    Text,       // a file per technote in the layout of Zorvane's Extract
};

struct ExportOptions {
    ExportFormat format = ExportFormat::JsonLines;
    bool force = false;     // replace files in the way
    bool progress = false;  // show how far it has got on a terminal line
};

// Writes every technote of a table, in record order, into a folder: by
// default one JSON Lines file that carries every value exactly, or a file of
// its own per technote in the layout of Zorvane's Extract command, named
// after its record number and topic. A failed export leaves none of its files.
class TechnoteExporter {
public:
    static constexpr const char* jsonLinesFile = "technotes.jsonl";

    TechnoteExporter(std::string table, std::string folder, ExportOptions options, std::ostream& err);

    // Makes the folder when it is missing. Throws ToolError before writing
    // anything when a file is in the way and not `force`; returns how many
    // technotes it wrote.
    std::size_t exportAll();

    // "000017 HOW TO PRINT.tnt": the record number, then the topic without
    // the characters a file name cannot or should not hold, within the
    // file system's limit on a name's bytes.
    static std::string fileName(std::int64_t recordNumber, std::string_view topic);

private:
    void refuseToOverwrite();
    std::size_t exportJsonLines();
    std::size_t exportTextFiles();

    std::string table_;
    std::string folder_;
    ExportOptions options_;
    std::ostream& err_;
};

}  // namespace zorvane::notebin
