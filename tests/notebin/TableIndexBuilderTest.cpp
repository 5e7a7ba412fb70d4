#include "TableCreator.h"
#include "TableIndexBuilder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <utility>
#include <vector>

namespace zorvane::notebin {
namespace {

TEST(TableIndexBuilderTest, TellsHowManyOfTheMissingIndexesAreBuilt)
{
    const test::TempDir dir;
    SQLite::Database database(dir.file("Notebin.DB"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec(TableCreator::createTableSql);
    database.exec("CREATE INDEX NotebinByTopic ON Notebin (Topic)");
    std::vector<std::pair<std::size_t, std::size_t>> told;
    const auto added = TableIndexBuilder::addMissing(database, true, [&](std::size_t built, std::size_t total) {
        told.emplace_back(built, total);
    });
    EXPECT_EQ(added, (std::vector<std::string>{"NotebinTopics", "NotebinById", "NotebinBlocks"}));
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    told.clear();
    EXPECT_EQ(TableIndexBuilder::addMissing(database, true, [&](std::size_t built, std::size_t total) {
                  told.emplace_back(built, total);
              }),
              std::vector<std::string>{});
    EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace zorvane::notebin
