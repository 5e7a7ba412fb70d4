#include "TopicSearch.h"

#include "JsonArray.h"
#include "NotebinAdditions.h"
#include "QueryRunner.h"
#include "TrigramMatch.h"

#include <algorithm>

namespace zorvane {
namespace {

constexpr const char* topicField = "Topic";
// SQLite reads a negative limit as none.
constexpr std::int64_t noLimit = -1;

std::string inList(const TableSchema& schema) { return schema.rowid() + " IN (SELECT value FROM json_each(?))"; }

}  // namespace

TopicSearch::TopicSearch(TableFile& file, std::string text)
    : file_(file)
    , text_(std::move(text))
{
    const auto& schema = file_.schema();
    // Bound as text even when empty: '%' || NULL || '%' would match nothing.
    // An empty topic, as another tool may store it, is blank like NULL: never found.
    const auto topic = schema.column(*schema.fieldIndex(topicField));
    like_ = "(" + topic + " LIKE '%' || ? || '%' AND " + topic + " <> '')";
}

RowFilter TopicSearch::filter()
{
    if (auto found = indexMatches())
        return listed(std::move(*found));
    // One pass over the narrowest index holding Topic finds the first matches,
    // enough for a short list, and counts them all: the result window's
    // caption needs the count anyway.
    const auto index = file_.indexes().narrowestHolding({topicField});
    const auto indexedBy = index ? " INDEXED BY " + *index : std::string();
    auto found = QueryRunner(file_).firstAndCount({selectRowids() + indexedBy + " WHERE " + like_, {text_}},
                                                  static_cast<std::size_t>(listedMatches));
    if (found.count <= listedMatches)
        return listed(std::move(found.first));
    return RowFilter::counted({like_, {text_}}, found.count, index.value_or(""));
}

std::optional<std::vector<std::int64_t>> TopicSearch::indexMatches()
{
    // One snapshot: a row the index offers is there as it was when LIKE looks at it.
    file_.holdSnapshot();
    const auto candidates = indexCandidates();
    if (!candidates)
        return std::nullopt;
    // The index folds case more widely than LIKE: LIKE has the last word.
    return rowids(selectRowids() + " WHERE (" + inList(file_.schema()) + ") AND (" + like_ + ")",
                  {jsonArray(*candidates), text_}, noLimit);
}

std::string TopicSearch::selectRowids() const
{
    const auto& schema = file_.schema();
    return "SELECT " + schema.rowid() + " FROM " + schema.quotedTable();
}

// The topics the full-text index offers, when it can narrow the search to a few.
std::optional<std::vector<std::int64_t>> TopicSearch::indexCandidates()
{
    if (!file_.hasTopicSearchIndex())
        return std::nullopt;
    const auto match = TrigramMatch::of(text_);
    if (!match)
        return std::nullopt;
    const std::string index = NotebinAdditions::searchIndexName;
    auto candidates = rowids("SELECT rowid FROM " + index + " WHERE " + index + " MATCH ?", {*match}, listedMatches + 1);
    if (static_cast<std::int64_t>(candidates.size()) > listedMatches)
        return std::nullopt;
    return candidates;
}

std::vector<std::int64_t> TopicSearch::rowids(const std::string& sql, std::vector<FieldValue> parameters,
                                              std::int64_t limit)
{
    parameters.push_back(limit);
    return QueryRunner(file_).column({sql + " LIMIT ?", std::move(parameters)});
}

RowFilter TopicSearch::listed(std::vector<std::int64_t> rowids) const
{
    std::sort(rowids.begin(), rowids.end());
    const auto count = static_cast<std::int64_t>(rowids.size());
    return RowFilter::counted({inList(file_.schema()), {jsonArray(rowids)}}, count);
}

}  // namespace zorvane
