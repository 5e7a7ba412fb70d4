#include "TopicSearch.h"

#include "JsonArray.h"
#include "NotebinAdditions.h"
#include "QueryRunner.h"
#include "ServerSql.h"
#include "TrigramMatch.h"

#include <algorithm>

namespace zorvane {
namespace {

constexpr const char* topicField = "Topic";
// SQLite reads a negative limit as none.
constexpr std::int64_t noLimit = -1;

bool matchesEmpty(const std::string& text) { return text.find_first_not_of('%') == std::string::npos; }


}  // namespace

TopicSearch::TopicSearch(TableSource& file, std::string text)
    : file_(file)
    , text_(std::move(text))
{
    const auto& schema = file_.schema();
    // Bound as text even when empty: '%' || NULL || '%' would match nothing.
    // An empty topic, as another tool may store it, is blank like NULL: never
    // found. Only a text of nothing but % could match it.
    const auto topic = schema.column(*schema.fieldIndex(topicField));
    like_ = "(" + topic + " LIKE '%' || ? || '%'" +
            (matchesEmpty(text_) ? " AND " + topic + " <> '')" : std::string(")"));
}

RowFilter TopicSearch::filterOnServer()
{
    const auto& schema = file_.schema();
    const BoundSql matching{ServerSql::topicContains(text_), {text_}};
    auto first = rowids("SELECT " + schema.rowid() + " FROM " + schema.quotedTable() + " WHERE " + matching.sql +
                            " ORDER BY " + schema.rowid(),
                        matching.parameters, listedMatches + 1);
    if (static_cast<std::int64_t>(first.size()) <= listedMatches)
        return listed(std::move(first));
    const auto count = QueryRunner(file_).integer(
        {"SELECT count(*) FROM " + schema.quotedTable() + " WHERE " + matching.sql, matching.parameters});
    return RowFilter::counted(matching, count);
}

RowFilter TopicSearch::filter()
{
    if (file_.engine() == TableSource::Engine::PostgreSQL)
        return filterOnServer();
    if (auto found = indexMatches())
        return listed(std::move(*found));
    const auto walk = keyWalk();
    auto first = QueryRunner(file_).rows({"SELECT " + file_.schema().rowid() + ", " + walk.key + walk.from + " WHERE " +
                                              like_ + " ORDER BY " + walk.key + " LIMIT ?",
                                          {text_, listedMatches + 1}});
    if (static_cast<std::int64_t>(first.size()) <= listedMatches) {
        std::vector<std::int64_t> rowids;
        for (const auto& row : first)
            rowids.push_back(std::get<std::int64_t>(row.front()));
        return listed(std::move(rowids));
    }
    const auto rest = countPast(walk, first[static_cast<std::size_t>(listedMatches) - 1]);
    const auto countingIndex = file_.indexes().narrowestHolding({topicField});
    return RowFilter::counted({like_, {text_}}, listedMatches + rest, countingIndex.value_or(""));
}

// The order a search walks the rows in: the topics' own, over an index led
// by Topic, so that the count reads only the index; else the row ids'.
TopicSearch::KeyWalk TopicSearch::keyWalk() const
{
    const auto& schema = file_.schema();
    const auto from = " FROM " + schema.quotedTable();
    const auto index = file_.indexes().narrowestLeadingWith(topicField);
    if (!index)
        return {from, schema.rowid(), ""};
    const auto topic = schema.column(*schema.fieldIndex(topicField));
    return {from + " INDEXED BY " + *index, topic + ", " + schema.rowid(), topic};
}

// The matches after `last` (its row id, then its key) in the walk's order:
// no topic is read twice. Over the topics, a range SQLite seeks to, and the
// equal topics after it by row id.
std::int64_t TopicSearch::countPast(const KeyWalk& walk, const std::vector<FieldValue>& last)
{
    const auto count = "SELECT count(*)" + walk.from + " WHERE " + like_ + " AND ";
    const auto& rowid = file_.schema().rowid();
    QueryRunner runner(file_);
    if (walk.topic.empty())
        return runner.integer({count + rowid + " > ?", {text_, last.at(0)}});
    const auto& topic = last.at(1);
    return runner.integer({"SELECT (" + count + walk.topic + " > ?) + (" + count + walk.topic + " = ? AND " + rowid +
                               " > ?)",
                           {text_, topic, text_, topic, last.at(0)}});
}

std::optional<std::vector<std::int64_t>> TopicSearch::indexMatches()
{
    // One snapshot: a row the index offers is there as it was when LIKE looks at it.
    file_.holdSnapshot();
    const auto candidates = indexCandidates();
    if (!candidates)
        return std::nullopt;
    // The index folds case more widely than LIKE: LIKE has the last word.
    return rowids(selectRowids() + " WHERE (" + file_.inList(file_.schema().rowid()) + ") AND (" + like_ + ")",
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
    return RowFilter::counted({file_.inList(file_.schema().rowid()), {jsonArray(rowids)}}, count);
}

}  // namespace zorvane
