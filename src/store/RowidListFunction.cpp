#include "RowidListFunction.h"

#include "JsonArray.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {
namespace {

struct Collected {
    std::vector<std::int64_t>* rowids;  // made at the first row
    bool overflowed;
};

void step(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* collected = static_cast<Collected*>(sqlite3_aggregate_context(context, sizeof(Collected)));
    if (!collected)
        return sqlite3_result_error_nomem(context);
    if (collected->overflowed)
        return;
    if (!collected->rowids)
        collected->rowids = new std::vector<std::int64_t>;
    const auto limit = sqlite3_value_int64(arguments[1]);
    if (static_cast<std::int64_t>(collected->rowids->size()) >= limit) {
        collected->overflowed = true;
        delete collected->rowids;
        collected->rowids = nullptr;
        return;
    }
    collected->rowids->push_back(sqlite3_value_int64(arguments[0]));
}

void finish(sqlite3_context* context)
{
    auto* collected = static_cast<Collected*>(sqlite3_aggregate_context(context, 0));
    if (collected && collected->overflowed)
        return sqlite3_result_null(context);
    std::vector<std::int64_t> rowids;
    if (collected && collected->rowids) {
        rowids.swap(*collected->rowids);
        delete collected->rowids;
    }
    std::sort(rowids.begin(), rowids.end());
    const auto json = jsonArray(rowids);
    sqlite3_result_text(context, json.c_str(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RowidListFunction::registerOn(sqlite3* connection)
{
    sqlite3_create_function_v2(connection, name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step,
                               finish, nullptr);
}

}  // namespace zorvane
