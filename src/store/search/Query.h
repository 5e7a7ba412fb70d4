#pragma once

#include "RecordCursor.h"

#include <string>

namespace zorvane {

// The cursor over the technotes whose topic contains the search text, in the
// sense of SQL's LIKE ("%" and "_" are wildcards). The text is always a bound
// value. The result is live: posts through it change the table.
class Query : public RecordCursor {
public:
    // SQLite refuses longer LIKE patterns; no topic can contain such a text.
    static constexpr std::size_t longestPattern = 50000;

    Query() : RecordCursor("Query") {}

    // Takes effect at the next Open.
    void setSearchText(std::string text) { searchText_ = std::move(text); }
    const std::string& searchText() const { return searchText_; }
    bool requestLive() const { return true; }

protected:
    RowFilter filter(TableSource& file) const override;

private:
    std::string searchText_;
};

}  // namespace zorvane
