#include "Connection.h"
#include "TableCreator.h"
#include "TableIndexBuilder.h"
#include "TempDir.h"

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorvane::notebin {
namespace {

TEST(TableIndexBuilderTest, TellsHowManyOfTheMissingIndexesAreBuilt)
{
    const test::TempDir dir;
    Connection database(dir.file("Notebin.DB"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, {});
    database.execute(TableCreator::createTableSql);
    database.execute("CREATE INDEX NotebinByTopic ON Notebin (Topic)");
    std::vector<std::pair<std::size_t, std::size_t>> told;
    const auto added = TableIndexBuilder::addMissing(database, true, [&](std::size_t built, std::size_t total) {
        told.emplace_back(built, total);
    });
    EXPECT_EQ(added, (std::vector<std::string>{"NotebinTopics", "NotebinById", "NotebinBlocks", "NotebinTopicLog"}));
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    told.clear();
    EXPECT_EQ(TableIndexBuilder::addMissing(database, true, [&](std::size_t built, std::size_t total) {
                  told.emplace_back(built, total);
              }),
              std::vector<std::string>{});
    EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace zorvane::notebin
