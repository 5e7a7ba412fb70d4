#include "TableIndexBuilder.h"

#include "BlockCounts.h"
#include "Statement.h"
#include "TableSchema.h"
#include "TopicChangeLog.h"
#include "TopicSearchIndex.h"


#include <functional>
#include <string>

namespace zorvane::notebin {
namespace {

// Indexing a million topics needs room: with SQLite's few megabytes of cache
// the full-text index alone takes a minute, with this some seconds.
constexpr int buildCacheKiB = 256 * 1024;
// How much the full-text index gathers before it writes a segment: fewer,
// larger segments spare it merging them again and again, but they must stay
// well inside the cache.
constexpr int buildHashBytes = 64 * 1024 * 1024;
constexpr int defaultHashBytes = 1024 * 1024;

void setIndexOption(Connection& connection, const char* option, int value)
{
    const std::string index = TopicSearchIndex::name;
    Statement set(connection, "INSERT INTO " + index + "(" + index + ", rank) VALUES (?, ?)");
    set.bind(1, std::string(option));
    set.bind(2, std::int64_t{value});
    set.run();
}

int cacheSize(Connection& connection)
{
    Statement query(connection, "PRAGMA cache_size");
    query.step();
    return static_cast<int>(query.integer(0));
}

void buildTopicSearchIndex(Connection& connection)
{
    const std::string index = TopicSearchIndex::name;
    connection.execute(TopicSearchIndex::createSql);
    setIndexOption(connection, "hashsize", buildHashBytes);
    connection.execute("INSERT INTO " + index + "(" + index + ") VALUES ('rebuild')");
    setIndexOption(connection, "hashsize", defaultHashBytes);
    for (const auto* trigger : TopicSearchIndex::triggerSql)
        connection.execute(trigger);
}

// The index of an earlier notebin gets today's update trigger, and is
// rebuilt: rows whose row id changed since are missing from it.
void renewTopicSearchIndex(Connection& connection)
{
    const std::string index = TopicSearchIndex::name;
    connection.execute("DROP TRIGGER NotebinTopicsUpdate");
    connection.execute(TopicSearchIndex::triggerSql[2]);
    connection.execute("INSERT INTO " + index + "(" + index + ") VALUES ('rebuild')");
}

// Filled in one pass, then kept by its triggers.
void buildBlockCounts(Connection& connection)
{
    connection.execute(BlockCounts::createSql);
    connection.execute(BlockCounts::fillSql);
    for (const auto* trigger : BlockCounts::triggerSql)
        connection.execute(trigger);
}

// Empty: a copy of the topics made later starts from its newest entry, so
// changes before the log began concern no one.
void buildTopicChangeLog(Connection& connection)
{
    connection.execute(TopicChangeLog::createSql);
    for (const auto* trigger : TopicChangeLog::triggerSql)
        connection.execute(trigger);
}

bool exists(Connection& connection, const std::string& name)
{
    Statement query(connection, "SELECT count(*) FROM sqlite_schema WHERE name = ? COLLATE NOCASE");
    query.bind(1, name);
    query.step();
    return query.integer(0) > 0;
}

void createIndex(Connection& connection, const std::string& name, const char* column)
{
    connection.execute("CREATE INDEX " + name + " ON " + std::string(TableSchema::tableName) + " (" + column + ")");
}

}  // namespace

std::vector<std::string> TableIndexBuilder::addMissing(Connection& connection, bool idIsRowid,
                                                      const Progress& progress)
{
    struct Build {
        std::string name;
        std::function<void()> run;
    };
    std::vector<Build> builds;
    // The full-text index first: the others' fresh pages would crowd the cache it merges in.
    if (idIsRowid && !exists(connection, TopicSearchIndex::name))
        builds.push_back({TopicSearchIndex::name, [&] { buildTopicSearchIndex(connection); }});
    else if (idIsRowid && TopicSearchIndex::outdated(connection))
        builds.push_back({TopicSearchIndex::name, [&] { renewTopicSearchIndex(connection); }});
    if (idIsRowid && !exists(connection, rowidIndex))
        builds.push_back({rowidIndex, [&] { createIndex(connection, rowidIndex, "Id"); }});
    if (idIsRowid && !exists(connection, BlockCounts::name))
        builds.push_back({BlockCounts::name, [&] { buildBlockCounts(connection); }});
    if (idIsRowid && !exists(connection, TopicChangeLog::name))
        builds.push_back({TopicChangeLog::name, [&] { buildTopicChangeLog(connection); }});
    if (!exists(connection, topicIndex))
        builds.push_back({topicIndex, [&] { createIndex(connection, topicIndex, "Topic"); }});

    std::vector<std::string> added;
    const auto cache = cacheSize(connection);
    connection.execute("PRAGMA cache_size = -" + std::to_string(buildCacheKiB));
    for (const auto& build : builds) {
        build.run();
        added.push_back(build.name);
        if (progress)
            progress(added.size(), builds.size());
    }
    connection.execute("PRAGMA cache_size = " + std::to_string(cache));
    return added;
}

}  // namespace zorvane::notebin
