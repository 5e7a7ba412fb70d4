#pragma once

#include "LikePattern.h"
#include "TableFile.h"
#include "TopicCopy.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {

// The copies of topics this process keeps, one per table file it was asked
// to prepare, each read on a thread of its own while searches go on through
// SQLite. The thread only reads, through its own connection; cursors, and
// everything a search does with a copy, stay on the thread that searches.
class TopicCopies {
public:
    static TopicCopies& instance();
    ~TopicCopies();

    // Starts reading the file's topics, unless a copy is there or on its way.
    void prepare(const std::string& path);
    // The row ids, in order, of the rows of `file` whose topic is LIKE
    // '%' || text || '%' and not '' as the file holds them now: the copy's
    // answer for rows the log names no change of since it was read, SQLite's
    // for the others. None when no copy can answer; a stale one is read again.
    std::optional<std::vector<std::int64_t>> search(TableFile& file, const LikePattern& pattern,
                                                    const std::string& text);
    // Whether the file's copy knows that at most `rows` rows can match,
    // counting every row changed since it was read.
    bool fewMatches(TableFile& file, const LikePattern& pattern, std::size_t rows);
    // Lets the file's copy go; the next prepare reads it again.
    void forget(const std::string& path);
    // Whether the file's copy is ready, waiting for it at most `limit`.
    bool waitUntilReady(const std::string& path, std::chrono::milliseconds limit);

private:
    // What the reading thread hands over.
    struct Delivery {
        std::mutex mutex;
        std::condition_variable delivered;
        bool done = false;
        std::shared_ptr<const TopicCopy> copy;
    };
    struct Entry {
        std::shared_ptr<const TopicCopy> copy;
        std::shared_ptr<Delivery> coming;
        std::jthread reader;
        // The rows the log named since the copy was read, up to which entry.
        std::set<std::int64_t> changed;
        std::int64_t seenUpTo = 0;
    };

    TopicCopies() = default;
    static std::string key(const std::string& path);
    Entry* entry(const std::string& path);
    void start(Entry& entry, const std::string& path);
    void takeDelivery(Entry& entry);
    void use(Entry& entry, std::shared_ptr<const TopicCopy> copy);
    bool catchUp(Entry& entry, TableFile& file);
    std::vector<std::int64_t> changedMatches(const Entry& entry, TableFile& file, const std::string& text);

    std::map<std::string, Entry> entries_;
};

}  // namespace zorvane
