#include "TableIndexBuilder.h"

#include "BlockCounts.h"
#include "TableSchema.h"
#include "TopicSearchIndex.h"

#include <SQLiteCpp/Statement.h>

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

void setIndexOption(SQLite::Database& database, const char* option, int value)
{
    const std::string index = TopicSearchIndex::name;
    SQLite::Statement set(database, "INSERT INTO " + index + "(" + index + ", rank) VALUES (?, ?)");
    set.bind(1, option);
    set.bind(2, value);
    set.exec();
}

int cacheSize(SQLite::Database& database)
{
    SQLite::Statement query(database, "PRAGMA cache_size");
    query.executeStep();
    return query.getColumn(0).getInt();
}

void buildTopicSearchIndex(SQLite::Database& database)
{
    const std::string index = TopicSearchIndex::name;
    database.exec(TopicSearchIndex::createSql);
    setIndexOption(database, "hashsize", buildHashBytes);
    database.exec("INSERT INTO " + index + "(" + index + ") VALUES ('rebuild')");
    setIndexOption(database, "hashsize", defaultHashBytes);
    for (const auto* trigger : TopicSearchIndex::triggerSql)
        database.exec(trigger);
}

// Filled in one pass, then kept by its triggers.
void buildBlockCounts(SQLite::Database& database)
{
    database.exec(BlockCounts::createSql);
    database.exec(BlockCounts::fillSql);
    for (const auto* trigger : BlockCounts::triggerSql)
        database.exec(trigger);
}

bool exists(SQLite::Database& database, const std::string& name)
{
    SQLite::Statement query(database, "SELECT count(*) FROM sqlite_schema WHERE name = ? COLLATE NOCASE");
    query.bind(1, name);
    query.executeStep();
    return query.getColumn(0).getInt() > 0;
}

void createIndex(SQLite::Database& database, const std::string& name, const char* column)
{
    database.exec("CREATE INDEX " + name + " ON " + std::string(TableSchema::tableName) + " (" + column + ")");
}

}  // namespace

std::vector<std::string> TableIndexBuilder::addMissing(SQLite::Database& database, bool idIsRowid,
                                                      const Progress& progress)
{
    struct Build {
        std::string name;
        std::function<void()> run;
    };
    std::vector<Build> builds;
    // The full-text index first: the others' fresh pages would crowd the cache it merges in.
    if (idIsRowid && !exists(database, TopicSearchIndex::name))
        builds.push_back({TopicSearchIndex::name, [&] { buildTopicSearchIndex(database); }});
    if (idIsRowid && !exists(database, rowidIndex))
        builds.push_back({rowidIndex, [&] { createIndex(database, rowidIndex, "Id"); }});
    if (idIsRowid && !exists(database, BlockCounts::name))
        builds.push_back({BlockCounts::name, [&] { buildBlockCounts(database); }});
    if (!exists(database, topicIndex))
        builds.push_back({topicIndex, [&] { createIndex(database, topicIndex, "Topic"); }});

    std::vector<std::string> added;
    const auto cache = cacheSize(database);
    database.exec("PRAGMA cache_size = -" + std::to_string(buildCacheKiB));
    for (const auto& build : builds) {
        build.run();
        added.push_back(build.name);
        if (progress)
            progress(added.size(), builds.size());
    }
    database.exec("PRAGMA cache_size = " + std::to_string(cache));
    return added;
}

}  // namespace zorvane::notebin
