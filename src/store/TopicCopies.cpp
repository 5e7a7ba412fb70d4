#include "TopicCopies.h"

#include "JsonArray.h"
#include "TableQueries.h"
#include "TopicChangeLog.h"
#include "Transaction.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <mutex>

namespace zorvane {
namespace {

// More changed rows than this, and a fresh copy is read: each search asks
// SQLite about every changed row.
constexpr std::size_t changesBeforeRereading = 20000;

// Free room the heap keeps for the next search's result lists (a million
// row ids take 8 MB), which are taken from it rather than mapped and faulted
// in anew at each search.
constexpr int heapKeeps = 32 * 1024 * 1024;

// One heap for every thread, so that the reading and scanning threads keep no
// arenas of their own, and fixed thresholds rather than glibc's moving ones.
// The copy's own buffers are mapped apart (MappedAllocator).
void tuneHeap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, heapKeeps);
        mallopt(M_TRIM_THRESHOLD, heapKeeps);
    });
}

}  // namespace

TopicCopies& TopicCopies::instance()
{
    static TopicCopies copies;
    return copies;
}

// Each reader is asked to stop and joined: reading stops within a few thousand rows.
TopicCopies::~TopicCopies() = default;

std::string TopicCopies::key(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

TopicCopies::Entry* TopicCopies::entry(const std::string& path)
{
    const auto at = entries_.find(key(path));
    return at == entries_.end() ? nullptr : &at->second;
}

void TopicCopies::prepare(const std::string& path)
{
    tuneHeap();
    auto& prepared = entries_[key(path)];
    if (!prepared.copy && !prepared.coming)
        start(prepared, path);
}

void TopicCopies::start(Entry& entry, const std::string& path)
{
    auto delivery = std::make_shared<Delivery>();
    entry.coming = delivery;
    entry.reader = std::jthread([delivery, path](std::stop_token stop) {
        std::shared_ptr<const TopicCopy> copy;
        try {
            copy = TopicCopy::read(path, stop);
        } catch (...) {
            // A file that cannot be read now is searched through SQLite, which tells why.
        }
        const std::lock_guard lock(delivery->mutex);
        delivery->copy = std::move(copy);
        delivery->done = true;
        delivery->delivered.notify_all();
    });
}

void TopicCopies::takeDelivery(Entry& entry)
{
    if (!entry.coming)
        return;
    std::shared_ptr<const TopicCopy> copy;
    {
        const std::lock_guard lock(entry.coming->mutex);
        if (!entry.coming->done)
            return;
        copy = std::move(entry.coming->copy);
    }
    entry.coming.reset();
    entry.reader.join();
    if (copy)
        use(entry, std::move(copy));
}

void TopicCopies::use(Entry& entry, std::shared_ptr<const TopicCopy> copy)
{
    entry.seenUpTo = copy->loggedUpTo();
    entry.changed.clear();
    entry.copy = std::move(copy);
}

void TopicCopies::forget(const std::string& path) { entries_.erase(key(path)); }

bool TopicCopies::waitUntilReady(const std::string& path, std::chrono::milliseconds limit)
{
    auto* found = entry(path);
    if (!found)
        return false;
    if (found->coming) {
        std::unique_lock lock(found->coming->mutex);
        found->coming->delivered.wait_for(lock, limit, [&] { return found->coming->done; });
    }
    takeDelivery(*found);
    return found->copy != nullptr;
}

// Takes in the log's entries since the last search. False when the copy can
// no longer say which rows changed: the log was made anew, or trimmed past
// the entries it has not seen.
bool TopicCopies::catchUp(Entry& entry, TableFile& file)
{
    if (file.knownSchemaVersion() != entry.copy->schemaVersion())
        return false;
    auto statement = file.statement("SELECT Seq, Id FROM " + std::string(TopicChangeLog::name) +
                                    " WHERE Seq > ? ORDER BY Seq");
    statement->bindAll({entry.seenUpTo});
    while (statement->step()) {
        if (statement->integer(0) != entry.seenUpTo + 1)
            return false;
        entry.changed.insert(statement->integer(1));
        ++entry.seenUpTo;
    }
    return true;
}

std::vector<std::int64_t> TopicCopies::changedMatches(const Entry& entry, TableFile& file, const std::string& text)
{
    const auto& schema = file.schema();
    const auto topic = schema.column(*schema.fieldIndex("Topic"));
    const auto rowid = schema.rowid();
    return TableQueries(file).column(
        {"SELECT " + rowid + " FROM " + schema.quotedTable() + " WHERE " + rowid +
             " IN (SELECT value FROM json_each(?)) AND " + topic + " LIKE '%' || ? || '%' AND " + topic + " <> ''",
         {jsonArray(entry.changed), text}});
}

bool TopicCopies::fewMatches(TableFile& file, const LikePattern& pattern, std::size_t rows)
{
    auto* found = entry(file.path());
    if (!found || !pattern.usable())
        return false;
    takeDelivery(*found);
    return found->copy && found->copy->column().matchesAtMost(pattern) + found->changed.size() <= rows;
}

std::optional<std::vector<std::int64_t>> TopicCopies::search(TableFile& file, const LikePattern& pattern,
                                                              const std::string& text)
{
    auto* found = entry(file.path());
    if (!found || !file.hasTopicChangeLog() || !pattern.usable())
        return std::nullopt;
    takeDelivery(*found);
    if (!found->copy)
        return std::nullopt;
    // One snapshot: the log and the changed rows as one commit left them.
    const Transaction snapshot(file.connection(), Transaction::Kind::Read);
    if (!catchUp(*found, file)) {
        found->copy.reset();
        start(*found, file.path());
        return std::nullopt;
    }
    if (found->changed.size() > changesBeforeRereading && !found->coming)
        start(*found, file.path());
    auto rows = found->copy->column().scan(pattern);
    if (found->changed.empty())
        return rows;
    std::erase_if(rows, [&](std::int64_t row) { return found->changed.contains(row); });
    const auto changed = changedMatches(*found, file, text);
    std::vector<std::int64_t> merged;
    merged.reserve(rows.size() + changed.size());
    std::merge(rows.begin(), rows.end(), changed.begin(), changed.end(), std::back_inserter(merged));
    return merged;
}

}  // namespace zorvane
