#pragma once

#include "LikePattern.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// The topics of many technotes kept in memory as LIKE reads them, so that
// `Topic LIKE '%' || text || '%'` runs at memory speed without SQLite: one
// buffer of topics in ASCII lower case, each ended by a NUL, the row ids
// beside. Plain topics are judged by bytes, searched over the whole buffer at
// once; the few others by SQLite's own reading of characters.
class TopicColumn {
public:
    // A row whose topic LIKE reads as `topic` (it stops at a NUL).
    void append(std::int64_t rowid, std::string_view topic);
    // The row whose topic is column `topicColumn` of the statement's current
    // row, left out when LIKE never matches its value: NULL, and a BLOB when
    // this SQLite's LIKE matches no BLOB. Rows whose Topic <> '' is not true
    // never match the search either: select without them.
    void append(std::int64_t rowid, sqlite3_stmt* row, int topicColumn);
    // Puts the rows in row id order, as scans list them, and gives back the room appending kept spare.
    void finish();

    std::size_t size() const { return rowids_.size(); }
    std::size_t memoryBytes() const;

    // The row ids of the rows LIKE matches, in the order of the rows. The
    // pattern must be usable: only SQLite can answer for the others.
    std::vector<std::int64_t> scan(const LikePattern& pattern) const;

private:
    using Row = std::uint32_t;

    std::size_t start(Row row) const { return row == 0 ? 0 : ends_[row - 1] + 1; }
    std::string_view topic(Row row) const;
    Row rowHolding(std::size_t offset, Row from) const;
    std::vector<Row> plainMatches(const LikePattern& pattern) const;
    std::vector<Row> plainMatchesOfAnchor(const LikePattern& pattern) const;
    std::vector<Row> otherMatches(const LikePattern& pattern) const;

    std::string bytes_;               // each topic in ASCII lower case, then a NUL
    std::vector<std::uint32_t> ends_;  // where each topic's NUL is
    std::vector<std::int64_t> rowids_;
    std::vector<bool> notPlain_;
    std::vector<Row> notPlainRows_;  // the same rows, listed
};

}  // namespace zorvane
