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
class TableSource;
}

namespace zorvane::notebin {

class SourceInserter;

struct ImportOptions {
    bool dryRun = false;              // read and check everything, add nothing
    std::optional<int> codePage;      // instead of the one a Paradox table names
    bool progress = false;            // count on a terminal line
};

// Adds technotes to an existing table (a file, or a team's server) from notebin's JSON Lines files and
// extracted technote files (one, or a folder of them) and Paradox tables
// (SOURCE.DB with its memo file), all in one transaction: after any error
// nothing is added. A text longer than its field is cut to the field's
// width, and each cut is reported; text files' text may not hold NUL bytes,
// and a server holds only what it can (ServerValue), each refusal naming
// the file and line.
class TechnoteImporter {
public:
    TechnoteImporter(std::string table, ImportOptions options, std::ostream& out, std::ostream& err);
    ~TechnoteImporter();

    // Throws ToolError naming the file (and record) that failed.
    void import(const std::vector<std::string>& sources);

private:
    std::unique_ptr<TableSource> openTable();
    std::size_t importSource(const std::string& source);
    void importFolder(const std::string& folder);
    void importFile(const std::string& path);
    void importExtracted(const std::string& path);
    void importJsonLines(const std::string& path);
    void add(const Technote& technote, const std::string& where);
    void add(StoredTechnote&& technote, const std::string& where);
    void fitToWidths(StoredTechnote& technote, const std::string& where);
    void refuseWhatServersCannotHold(const StoredTechnote& technote, const std::string& where) const;

    std::string table_;
    std::string name_;  // as messages name the table: its path, or its server
    bool onServer_ = false;
    ImportOptions options_;
    std::ostream& out_;
    ProgressLine progress_;
    std::unique_ptr<TableSource> source_;
    std::unique_ptr<SourceInserter> inserter_;
    std::array<std::size_t, 5> widths_{};
    std::size_t added_ = 0;
};

}  // namespace zorvane::notebin
