#include "EngineTable.h"
#include "NumberedTables.h"

namespace zorvane::test {
namespace {

class RecordNumberTest : public EngineTableTest<std::tuple<Engine, Numbering>> {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        sql(numbered::fill(std::get<1>(GetParam())));
        engine->idsWritten();
        table = openTable();
    }
    std::vector<std::string> topics() const override { return {}; }

    std::vector<std::int64_t> rowids() const
    {
        std::vector<std::int64_t> list;
        for (const auto& id : column("SELECT Id FROM Notebin ORDER BY Id"))
            list.push_back(std::stoll(id));
        return list;
    }

    void expectNumbersAreTheirPlaces()
    {
        const auto expected = rowids();
        for (std::size_t at = 0; at < expected.size(); ++at) {
            table->MoveTo(RecordKey{expected[at], {}});
            ASSERT_EQ(table->recordNumber(), static_cast<std::int64_t>(at) + 1) << "row id " << expected[at];
        }
    }

    std::unique_ptr<Table> table;
};

TEST_P(RecordNumberTest, EachRecordsNumberIsItsPlaceInTheOrder) { expectNumbersAreTheirPlaces(); }

TEST_P(RecordNumberTest, RowsFromANumberAreThoseFromItsPlace)
{
    const auto expected = rowids();
    const std::int64_t window = 5;
    for (const bool counted : {false, true}) {
        if (counted)
            table->recordCount();
        for (std::int64_t number = 1; number <= static_cast<std::int64_t>(expected.size()) + 2; ++number) {
            std::vector<std::int64_t> found;
            for (const auto& record : table->rowsFrom(number, window))
                found.push_back(record.key.rowid);
            const auto from = std::min<std::size_t>(number - 1, expected.size());
            const auto to = std::min<std::size_t>(from + window, expected.size());
            ASSERT_EQ(found, std::vector<std::int64_t>(expected.begin() + from, expected.begin() + to))
                << "from " << number << (counted ? " with the count known" : "");
        }
    }
}

TEST_P(RecordNumberTest, NumbersFollowChangesHereAndByOtherPrograms)
{
    table->Last();
    table->Delete();
    expectNumbersAreTheirPlaces();
    table->First();
    table->Next();
    table->Delete();
    expectNumbersAreTheirPlaces();
    sql("INSERT INTO Notebin (Topic) VALUES ('NEW'); DELETE FROM Notebin WHERE Id = (SELECT min(Id) FROM Notebin)");
    table->refresh();
    expectNumbersAreTheirPlaces();
    table->Insert();
    table->setText("Topic", "MINE");
    table->Post();
    expectNumbersAreTheirPlaces();
}

ZORVANE_ENGINE_CASES_WITH(RecordNumberTest, numbered::tables());

}  // namespace
}  // namespace zorvane::test
