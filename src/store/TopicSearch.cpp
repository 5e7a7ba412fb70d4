#include "TopicSearch.h"

#include "JsonArray.h"
#include "RowidListFunction.h"
#include "TopicSearchIndex.h"
#include "TrigramMatch.h"

#include <SQLiteCpp/Statement.h>

namespace zorvane {
namespace {

constexpr const char* topicField = "Topic";

std::string inList(const TableSchema& schema) { return schema.rowid() + " IN (SELECT value FROM json_each(?))"; }

}  // namespace

TopicSearch::TopicSearch(TableFile& file, std::string text)
    : file_(file)
    , text_(std::move(text))
{
    const auto& schema = file_.schema();
    // Bound as text even when empty: '%' || NULL || '%' would match nothing.
    like_ = schema.column(*schema.fieldIndex(topicField)) + " LIKE '%' || ? || '%'";
}

RowFilter TopicSearch::filter()
{
    const auto& schema = file_.schema();
    if (const auto candidates = indexCandidates()) {
        // The index folds case more widely than LIKE: LIKE has the last word.
        return listed(find(schema.quotedTable(), "(" + inList(schema) + ") AND (" + like_ + ")",
                           {jsonArray(*candidates), text_}));
    }
    const auto index = file_.indexes().narrowestHolding({topicField});
    auto from = schema.quotedTable();
    if (index)
        from += " INDEXED BY " + *index;
    const auto found = find(from, like_, {text_});
    if (found.rowids)
        return listed(found);
    return {{like_, {text_}}, index.value_or(""), false, found.count};
}

// The topics the full-text index offers, when it can narrow the search to a few.
std::optional<std::vector<std::int64_t>> TopicSearch::indexCandidates()
{
    if (!file_.hasTopicSearchIndex())
        return std::nullopt;
    const auto match = TrigramMatch::of(text_);
    if (!match)
        return std::nullopt;
    return file_.guarded([&]() -> std::optional<std::vector<std::int64_t>> {
        const std::string index = TopicSearchIndex::name;
        auto& query = file_.statement("SELECT rowid FROM " + index + " WHERE " + index + " MATCH ? LIMIT " +
                                      std::to_string(listedMatches + 1));
        query.bind(1, *match);
        std::vector<std::int64_t> rowids;
        while (query.executeStep())
            rowids.push_back(query.getColumn(0).getInt64());
        if (static_cast<std::int64_t>(rowids.size()) > listedMatches)
            return std::nullopt;
        return rowids;
    });
}

// One pass counts the matches and, when they are few, lists them.
TopicSearch::Found TopicSearch::find(const std::string& from, const std::string& condition,
                                     std::vector<FieldValue> parameters)
{
    return file_.guarded([&] {
        auto& query = file_.statement(std::string("SELECT count(*), ") + RowidListFunction::name + "(" +
                                      file_.schema().rowid() + ", " + std::to_string(listedMatches) + ") FROM " +
                                      from + " WHERE " + condition);
        bindValues(query, parameters);
        query.executeStep();
        Found found{query.getColumn(0).getInt64(), std::nullopt};
        if (!query.getColumn(1).isNull())
            found.rowids = query.getColumn(1).getString();
        query.tryReset();
        return found;
    });
}

RowFilter TopicSearch::listed(const Found& found) const
{
    return {{inList(file_.schema()), {*found.rowids}}, "", false, found.count};
}

}  // namespace zorvane
