#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvane {

// The FTS5 query that narrows a search for topics LIKE '%text%' through a
// trigram index. A matching topic holds every stretch of the text between
// wildcards ('%', '_') and so every trigram of it; the query asks for a few
// trigrams that cover each stretch of three or more characters. It finds a
// superset of the matches: the index folds the case of letters LIKE leaves alone.
class TrigramMatch {
public:
    // None when no stretch is long enough, or the text is not well-formed UTF-8.
    static std::optional<std::string> of(std::string_view text);
};

}  // namespace zorvane
