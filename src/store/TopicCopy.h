#pragma once

#include "TopicColumn.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

namespace zorvane {

class TableFile;

// The topics of one table file in memory as one snapshot held them, and
// where that snapshot stands in the file's log of topic changes: what a
// search needs to answer LIKE without SQLite for every row the log has not
// named since.
class TopicCopy {
public:
    // Reads them through a connection of its own. None when the table cannot
    // keep a copy current (no log of topic changes, or not in WAL mode, where
    // a long read would hold writers up) or when `stop` asked to stop.
    static std::shared_ptr<const TopicCopy> read(const std::string& path, std::stop_token stop);

    const TopicColumn& column() const { return column_; }
    // The newest entry of the log the snapshot held; 0 for none.
    std::int64_t loggedUpTo() const { return loggedUpTo_; }
    // The file's schema version in the snapshot: a log made anew starts its entries over.
    std::int64_t schemaVersion() const { return schemaVersion_; }

private:
    static std::shared_ptr<const TopicCopy> readFrom(TableFile& file, std::stop_token stop);

    TopicColumn column_;
    std::int64_t loggedUpTo_ = 0;
    std::int64_t schemaVersion_ = 0;
};

}  // namespace zorvane
