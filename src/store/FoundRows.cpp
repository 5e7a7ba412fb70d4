#include "FoundRows.h"

#include "Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace zorvane {
namespace {

constexpr const char* functionName = "zorvane_found";

// The sets alive, by handle: a statement finds its set here once, then keeps it.
struct Registry {
    std::mutex mutex;
    std::int64_t lastHandle = 0;
    std::map<std::int64_t, std::weak_ptr<const FoundRows>> sets;
};

Registry& registry()
{
    static Registry sets;
    return sets;
}

std::shared_ptr<const FoundRows> find(std::int64_t handle)
{
    auto& sets = registry();
    const std::lock_guard lock(sets.mutex);
    const auto at = sets.sets.find(handle);
    return at == sets.sets.end() ? nullptr : at->second.lock();
}

void deleteHeld(void* held) { delete static_cast<std::shared_ptr<const FoundRows>*>(held); }

// zorvane_found(handle, rowid): the set is looked up at the first row and
// kept with the statement while its handle stays bound.
void found(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto rowid = sqlite3_value_int64(arguments[1]);
    if (const auto* held = static_cast<std::shared_ptr<const FoundRows>*>(sqlite3_get_auxdata(context, 0))) {
        sqlite3_result_int(context, (*held)->contains(rowid));
        return;
    }
    auto set = find(sqlite3_value_int64(arguments[0]));
    sqlite3_result_int(context, set && set->contains(rowid));
    // SQLite may drop what it is given at once: nothing here uses it after.
    if (set)
        sqlite3_set_auxdata(context, 0, new std::shared_ptr<const FoundRows>(std::move(set)), deleteHeld);
}

constexpr std::uint64_t bitsPerWord = 64;

// How far a row id lies past the lowest, without overflow for any two row ids.
std::uint64_t distance(std::int64_t lowest, std::int64_t rowid)
{
    return static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(lowest);
}

}  // namespace

FoundRows::FoundRows(std::int64_t handle, std::vector<std::int64_t> rowids)
    : handle_(handle)
    , size_(rowids.size())
{
    if (rowids.empty())
        return;
    const auto words = distance(rowids.front(), rowids.back()) / bitsPerWord + 1;
    if (words >= rowids.size()) {
        rowids_ = std::move(rowids);
        return;
    }
    lowest_ = rowids.front();
    bits_.assign(words, 0);
    for (const auto rowid : rowids) {
        const auto bit = distance(lowest_, rowid);
        bits_[bit / bitsPerWord] |= std::uint64_t{1} << (bit % bitsPerWord);
    }
}

std::shared_ptr<const FoundRows> FoundRows::make(std::vector<std::int64_t> rowids)
{
    if (!std::is_sorted(rowids.begin(), rowids.end()))
        std::sort(rowids.begin(), rowids.end());
    auto& sets = registry();
    const std::lock_guard lock(sets.mutex);
    std::shared_ptr<const FoundRows> set(new FoundRows(++sets.lastHandle, std::move(rowids)));
    sets.sets.emplace(set->handle(), set);
    return set;
}

FoundRows::~FoundRows()
{
    auto& sets = registry();
    const std::lock_guard lock(sets.mutex);
    sets.sets.erase(handle_);
}

bool FoundRows::contains(std::int64_t rowid) const
{
    if (bits_.empty())
        return std::binary_search(rowids_.begin(), rowids_.end(), rowid);
    const auto bit = distance(lowest_, rowid);
    return bit / bitsPerWord < bits_.size() && (bits_[bit / bitsPerWord] >> (bit % bitsPerWord) & 1) != 0;
}

std::string FoundRows::condition(const std::string& rowid)
{
    return std::string(functionName) + "(?, " + rowid + ")";
}

void FoundRows::teach(Connection& connection)
{
    const int result = sqlite3_create_function_v2(connection.handle(), functionName, 2,
                                                  SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, found, nullptr, nullptr,
                                                  nullptr);
    if (result != SQLITE_OK)
        connection.fail(result);
}

}  // namespace zorvane
