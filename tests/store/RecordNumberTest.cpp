#include "BlockCounts.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

constexpr int technoteCount = 120;

// A table in row id order, with or without gaps in its row ids and with the
// indexes a record number can be found over; the row ids in order are the oracle.
struct Numbering {
    const char* name;
    std::string setup;
};

void PrintTo(const Numbering& value, std::ostream* out) { *out << value.name; }

const std::string rowidIndex = "CREATE INDEX NotebinById ON Notebin (Id);";
const std::string gaps = "DELETE FROM Notebin WHERE Id % 7 = 3 OR Id IN (1001, 1002, 1119);";
const std::string fewGaps = "DELETE FROM Notebin WHERE Id IN (1003, 1040, 1041, 1077, 1118);";
// Row ids over many blocks of counts, below zero too.
const std::string spread = "UPDATE Notebin SET Id = Id * 700 WHERE Id % 4 = 1; UPDATE Notebin SET Id = -Id WHERE Id % 9 = 2;";

std::string blockCounts()
{
    std::string statements = std::string(BlockCounts::createSql) + "; " + BlockCounts::fillSql + "; ";
    for (const auto* trigger : BlockCounts::triggerSql)
        statements += std::string(trigger) + "; ";
    return statements;
}

class RecordNumberTest : public StoreTest, public ::testing::WithParamInterface<Numbering> {
protected:
    void SetUp() override
    {
        createTable();
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(technoteCount) +
            ") INSERT INTO Notebin (Id, Category, Topic, DelphiVersion, TechnoteSource, Technote) "
            "SELECT i + 1000, 'C', 'T' || i, '1.0', 'S', 'B' FROM n;" +
            GetParam().setup);
        table = openTable();
    }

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

INSTANTIATE_TEST_SUITE_P(
    Tables, RecordNumberTest,
    ::testing::Values(Numbering{"GaplessWithRowidIndex", rowidIndex}, Numbering{"GaplessWithoutIndex", ""},
                      Numbering{"GapsWithRowidIndex", rowidIndex + gaps},
                      Numbering{"FewGapsWithRowidIndex", rowidIndex + fewGaps},
                      Numbering{"FewGapsWithoutIndex", fewGaps},
                      Numbering{"GapsWithANarrowIndex", "CREATE INDEX ByVersion ON Notebin (DelphiVersion);" + gaps},
                      Numbering{"GapsWithAPartialIndexOnly",
                                "CREATE INDEX SomeIds ON Notebin (Id) WHERE Id > 1050;" + gaps},
                      Numbering{"GapsWithoutIndex", gaps},
                      Numbering{"GapsWithBlockCountsFilledAfter", rowidIndex + gaps + spread + blockCounts()},
                      Numbering{"GapsWithBlockCountsKeptByTriggers", blockCounts() + rowidIndex + gaps + spread},
                      Numbering{"GaplessWithBlockCounts", blockCounts()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvane::test
