#include "CursorTopics.h"
#include "RecordOrderTest.h"

namespace zorvane::test {
namespace {

TEST_P(RecordOrderTest, CursorWalksInTheTablesOrderBothWays)
{
    const auto expected = column(order().oracle);
    auto table = openTable();
    EXPECT_EQ(topicsFromHere(*table), expected);

    std::vector<std::string> backwards;
    table->Last();
    for (auto n = table->recordCount(); n >= 1; --n) {
        EXPECT_EQ(table->recordNumber(), n);
        backwards.insert(backwards.begin(), table->text("Topic"));
        table->Prior();
    }
    EXPECT_EQ(backwards, expected);
}

TEST_P(RecordOrderTest, RecordNumbersArePositionsInTheOrder)
{
    const auto expected = column(order().oracle);
    auto table = openTable();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        table->First();
        table->MoveBy(static_cast<std::int64_t>(i));
        ASSERT_EQ(table->text("Topic"), expected[i]);
        // A change by another program makes the cursor count the position afresh.
        sql("UPDATE Notebin SET Technote = Technote || '.'");
        EXPECT_EQ(table->recordNumber(), static_cast<std::int64_t>(i) + 1) << expected[i];
    }
}

TEST_P(RecordOrderTest, RowWindowsFollowTheOrder)
{
    const auto expected = column(order().oracle);
    auto table = openTable();
    auto firstThree = table->rows(std::nullopt, Direction::Forward, 3);
    ASSERT_EQ(firstThree.size(), 3u);
    auto rest = table->rows(firstThree.back().key, Direction::Forward, 100);
    std::vector<std::string> topics;
    for (const auto& rows : {firstThree, rest}) {
        for (const auto& record : rows)
            topics.push_back(valueText(record.values[1]));
    }
    EXPECT_EQ(topics, expected);
    const auto middle = table->rowsFrom(3, 2);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(valueText(middle[0].values[1]), expected[2]);
    EXPECT_EQ(valueText(middle[1].values[1]), expected[3]);
    auto lastTwo = table->rows(std::nullopt, Direction::Backward, 2);
    ASSERT_EQ(lastTwo.size(), 2u);
    EXPECT_EQ(valueText(lastTwo[0].values[1]), expected.back());
    EXPECT_EQ(valueText(lastTwo[1].values[1]), expected[expected.size() - 2]);
}

TEST_P(RecordOrderTest, RowWindowsHoldOnlyTheFieldsAskedFor)
{
    const auto expected = column(order().oracle);
    auto table = openTable();
    const std::vector<std::size_t> topicOnly = {1};
    std::vector<Record> rows = table->rowsFrom(1, 3, topicOnly);
    ASSERT_EQ(rows.size(), 3u);
    const auto more = table->rows(rows.back().key, Direction::Forward, 100, topicOnly);
    rows.insert(rows.end(), more.begin(), more.end());
    std::vector<std::string> topics;
    for (const auto& record : rows) {
        topics.push_back(valueText(record.values[1]));
        EXPECT_EQ(record.values[0], FieldValue{}) << "the category was not asked for";
        EXPECT_EQ(record.values[4], FieldValue{}) << "nor the body";
    }
    EXPECT_EQ(topics, expected);
    for (const auto& record : table->rowsFrom(static_cast<std::int64_t>(expected.size()), 5, topicOnly))
        EXPECT_EQ(valueText(record.values[1]), expected.back());
}

TEST_P(RecordOrderTest, PostedRecordStaysCurrentAtItsNewPlace)
{
    auto table = openTable();
    table->Insert();
    postLemonAndExpectItsPlace(*table);
}

TEST_P(RecordOrderTest, AnEditedRecordHasTheNumberOfItsNewPlace)
{
    auto table = openTable();
    table->First();
    EXPECT_EQ(table->recordNumber(), 1);
    table->Edit();
    postLemonAndExpectItsPlace(*table);
}

ZORVANE_ENGINE_CASES_WITH(RecordOrderTest, ::testing::Values(OrderCase{"NotebinsTable", nullptr,
                                                                      "SELECT Topic FROM Notebin ORDER BY Id"}));

}  // namespace
}  // namespace zorvane::test
