#pragma once

#include "ProgressLine.h"
#include "StoredTechnote.h"
#include "Technote.h"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {
class TableFile;
}

namespace zorvane::notebin {

class TechnoteInserter;

struct ImportOptions {
    bool dryRun = false;              // read and check everything, add nothing
    std::optional<int> codePage;      // instead of the one a Paradox table names
    bool progress = false;            // count on a terminal line
};

// Adds technotes to an existing table from notebin's JSON Lines files and
// extracted technote files (one, or a folder of them) and Paradox tables
// (SOURCE.DB with its memo file), all in one transaction: after any error
// nothing is added. A text longer than its field is cut to the field's
// width, and each cut is reported; text files' text may not hold NUL bytes.
class TechnoteImporter {
public:
    TechnoteImporter(std::string table, ImportOptions options, std::ostream& out, std::ostream& err);
    ~TechnoteImporter();

    // Throws ToolError naming the file (and record) that failed.
    void import(const std::vector<std::string>& sources);

private:
    std::size_t importSource(const std::string& source);
    void importFolder(const std::string& folder);
    void importFile(const std::string& path);
    void importExtracted(const std::string& path);
    void importJsonLines(const std::string& path);
    void add(const Technote& technote, const std::string& where);
    void add(StoredTechnote&& technote, const std::string& where);
    void fitToWidths(StoredTechnote& technote, const std::string& where);

    std::string table_;
    ImportOptions options_;
    std::ostream& out_;
    ProgressLine progress_;
    std::unique_ptr<TableFile> file_;
    std::unique_ptr<TechnoteInserter> inserter_;
    std::array<std::size_t, 5> widths_{};
    std::size_t added_ = 0;
};

}  // namespace zorvane::notebin
