#include "TrigramMatch.h"

#include "Utf8.h"

#include <vector>

namespace zorvane {
namespace {

constexpr std::size_t trigram = 3;

bool isWildcard(std::string_view character) { return character == "%" || character == "_"; }

// A term of the query: one trigram as an FTS5 string, its quotes doubled.
std::string term(const std::vector<std::string_view>& characters, std::size_t at)
{
    std::string quoted = "\"";
    for (std::size_t i = at; i < at + trigram; ++i) {
        for (char c : characters[i]) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
    }
    return quoted + '"';
}

// Trigrams side by side, the last one ending with the stretch: each
// character is in one of them, with fewer terms to intersect than all of them.
void addStretch(const std::vector<std::string_view>& stretch, std::string& query)
{
    if (stretch.size() < trigram)
        return;
    for (std::size_t at = 0;; at += trigram) {
        const bool last = at + trigram >= stretch.size();
        query += (query.empty() ? "" : " AND ") + term(stretch, last ? stretch.size() - trigram : at);
        if (last)
            return;
    }
}

}  // namespace

std::optional<std::string> TrigramMatch::of(std::string_view text)
{
    if (!utf8::valid(text) || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string query;
    std::vector<std::string_view> stretch;
    for (auto character : utf8::characters(text)) {
        if (!isWildcard(character)) {
            stretch.push_back(character);
            continue;
        }
        addStretch(stretch, query);
        stretch.clear();
    }
    addStretch(stretch, query);
    if (query.empty())
        return std::nullopt;
    return query;
}

}  // namespace zorvane
