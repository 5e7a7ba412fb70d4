#include "NotebinToolFixture.h"

namespace zorvane::test {
namespace {

class GenerateTest : public NotebinToolTest {
protected:
    std::string schema(const std::string& table) const
    {
        return TableProbe(table).scalar("SELECT group_concat(type || ' ' || name || ' ' || coalesce(sql, ''), char(10)) "
                                        "FROM (SELECT * FROM sqlite_schema ORDER BY name)");
    }
};

TEST_F(GenerateTest, MakesATableAsCreateDoesFilledWithSyntheticTechnotes)
{
    const auto result = notebin({"generate", path, "--count", "500", "--seed", "9"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(path + ": created with 500 technotes (seed 9)"), std::string::npos) << result.output;
    const auto created = dir.file("created.DB");
    ASSERT_EQ(notebin({"create", created}).exitCode, 0);
    EXPECT_EQ(schema(path), schema(created));
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(scalar("SELECT count(*) || ' ' || count(DISTINCT Category) || ' ' || count(DISTINCT DelphiVersion) "
                     "FROM Notebin"),
              "500 38 4");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic <> upper(Topic) OR length(Topic) > 128 OR "
                     "length(Technote) NOT BETWEEN 200 AND 8192"),
              "0");
    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(GenerateTest, TheSameSeedMakesTheSameTable)
{
    const auto content = [&](const std::string& seed) {
        std::filesystem::remove(path);
        EXPECT_EQ(notebin({"generate", path, "--count", "50", "--seed", seed}).exitCode, 0);
        return tableContent();
    };
    const auto first = content("3");
    EXPECT_EQ(content("3"), first);
    EXPECT_NE(content("4"), first);
}

TEST_F(GenerateTest, NeverOverwritesAFile)
{
    writeFile("Notebin.DB", "precious");
    const auto result = notebin({"generate", path, "--count", "5"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("file exists"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace zorvane::test
