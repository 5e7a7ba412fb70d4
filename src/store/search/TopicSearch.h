#pragma once

#include "RowFilter.h"
#include "TableSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {

// Finds the technotes whose topic contains a text as SQL's LIKE sees it, the
// quickest way the table allows, always with LIKE's exact rows: through the
// full-text index when the text has trigrams that few topics share, else by
// a walk over an index led by Topic that SQLite counts. Few matches are
// listed by row id, so reading them in windows never walks the table.
class TopicSearch {
public:
    // More matches than this, and the cursor finds them with LIKE as it reads.
    static constexpr std::int64_t listedMatches = 2000;

    TopicSearch(TableSource& file, std::string text);

    RowFilter filter();

private:
    // On a team's server, whose planner picks between its trigram index and
    // the Id order by itself: the first matches in Id order, and a count
    // only when there are more than are listed.
    RowFilter filterOnServer();
    struct KeyWalk {
        std::string from;   // FROM and the index to walk
        std::string key;    // the columns that order the walk, row id last
        std::string topic;  // the first of them, unless the walk is by row id
    };
    KeyWalk keyWalk() const;
    std::int64_t countPast(const KeyWalk& walk, const std::vector<FieldValue>& last);
    // LIKE's rows among those the full-text index offers, when it offers few.
    std::optional<std::vector<std::int64_t>> indexMatches();
    std::optional<std::vector<std::int64_t>> indexCandidates();
    std::string selectRowids() const;
    // Row ids of the rows meeting `condition`, at most `limit` of them.
    std::vector<std::int64_t> rowids(const std::string& sql, std::vector<FieldValue> parameters, std::int64_t limit);
    RowFilter listed(std::vector<std::int64_t> rowids) const;

    TableSource& file_;
    std::string text_;
    std::string like_;  // the condition, its one parameter the text
};

}  // namespace zorvane
