#include "NotebinToolFixture.h"
#include "ParadoxFixture.h"

namespace zorvane::test {
namespace {

class ParadoxImportTest : public NotebinToolTest {
protected:
    void SetUp() override { ASSERT_EQ(notebin({"create", path}).exitCode, 0); }

    std::string paradoxPath = dir.file("OLDNOTES.DB");

    static ParadoxFixture::Record record(const char* category, const char* topic, const char* version,
                                         const char* source, std::optional<std::string> body)
    {
        const auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
        return {value(category), value(topic), value(version), value(source), std::move(body)};
    }
};

TEST_F(ParadoxImportTest, BringsOverTablesInTheirCodePagesWithoutLosingACharacter)
{
    const std::string longBody = "First line\r\n" + std::string(6000, 'x') + "\r\nlast \xE9";
    ParadoxFixture windows(dir.file("WIN.DB"), ParadoxFixture::technoteFields(), 1252);
    windows.add(record("FORMS", "CAF\xC9 \x80 NA\xCFVE", "2.0", "R\xC9SUM\xC9", longBody));
    windows.add(record(nullptr, "NOTHING ELSE", nullptr, nullptr, std::nullopt));
    windows.write();
    ParadoxFixture dos(dir.file("DOS.DB"), ParadoxFixture::technoteFields(), 437);
    dos.add(record("GENERAL", "\x8E\x99\x9A \x9C", "All", "", std::string("Gr\x81\xE1" "e")));
    dos.write();

    const auto result = notebin({"import", path, dir.file("WIN.DB"), dir.file("DOS.DB")});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(dir.file("WIN.DB") + ": 2 technotes"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(path + ": imported 3 technotes"), std::string::npos) << result.output;
    EXPECT_EQ(column("SELECT quote(Category) || '|' || Topic || '|' || quote(DelphiVersion) || '|' || "
                     "quote(TechnoteSource) FROM Notebin ORDER BY Id"),
              (std::vector<std::string>{"'FORMS'|CAFÉ € NAÏVE|'2.0'|'RÉSUMÉ'", "NULL|NOTHING ELSE|NULL|NULL",
                                        "'GENERAL'|ÄÖÜ £|'All'|NULL"}));
    EXPECT_EQ(scalar("SELECT Technote = 'First line' || char(13, 10) || '" + std::string(6000, 'x') +
                     "' || char(13, 10) || 'last é' FROM Notebin WHERE Id = 1"),
              "1");
    EXPECT_EQ(column("SELECT quote(Technote) FROM Notebin WHERE Id > 1 ORDER BY Id"),
              (std::vector<std::string>{"NULL", "'Grüße'"}));
}

TEST_F(ParadoxImportTest, CutsValuesLongerThanTheirFieldAndSaysSo)
{
    ParadoxFixture table(paradoxPath, {{"Category", ParadoxFieldSpec::Alpha, 60},
                                       {"Topic", ParadoxFieldSpec::Alpha, 200},
                                       {"DelphiVersion", ParadoxFieldSpec::Alpha, 16},
                                       {"TechnoteSource", ParadoxFieldSpec::Alpha, 64},
                                       {"Technote", ParadoxFieldSpec::Memo, 40}});
    table.add(record("C", "fits", nullptr, nullptr, std::nullopt));
    table.add(record(std::string(45, 'c').c_str(), (std::string(127, 't') + "\xE9\xE9").c_str(), nullptr, nullptr,
                     std::nullopt));
    table.write();
    const auto result = notebin({"import", path, paradoxPath});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find(paradoxPath + ", record 2: Category cut to 40 characters (it had 45)"),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find(paradoxPath + ", record 2: Topic cut to 128 characters (it had 129)"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("record 1"), std::string::npos) << result.errors;
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 2"), std::string(127, 't') + "é");
}

TEST_F(ParadoxImportTest, RefusesATableWithoutTheFieldsAndAddsNothing)
{
    ParadoxFixture table(paradoxPath, {{"Category", ParadoxFieldSpec::Alpha, 40},
                                       {"Title", ParadoxFieldSpec::Alpha, 128},
                                       {"Technote", ParadoxFieldSpec::Memo, 40}});
    table.add({std::string("C"), std::string("T"), std::string("B")});
    table.write();
    const auto result = notebin({"import", path, paradoxPath});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(paradoxPath + ": the Paradox table has no field Topic, DelphiVersion, TechnoteSource"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
}

TEST_F(ParadoxImportTest, AFailureHalfWayLeavesTheTableAsItWas)
{
    ASSERT_EQ(probe.execute("INSERT INTO Notebin (Topic, Technote) VALUES ('KEPT', 'as it was')"), "");
    const auto before = tableContent();

    ParadoxFixture table(paradoxPath, ParadoxFixture::technoteFields());
    for (int i = 1; i <= 5; ++i)
        table.add(record("C", ("TOPIC " + std::to_string(i)).c_str(), "1.0", nullptr, std::string(3000, 'b')));
    table.write();
    // Each memo has a block of its own; record 5's, the last, goes.
    std::filesystem::resize_file(table.memoPath(), std::filesystem::file_size(table.memoPath()) - 4096);
    const auto result = notebin({"import", path, paradoxPath});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(paradoxPath + ", record 5, field Technote: "), std::string::npos) << result.errors;
    EXPECT_EQ(tableContent(), before);
}

TEST_F(ParadoxImportTest, ReportsAFileThatIsNotAParadoxTable)
{
    writeFile("OLDNOTES.DB", "Category;Topic\nFORMS;A TOPIC\n");
    const auto result = notebin({"import", path, paradoxPath});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(paradoxPath + ": not a Paradox table"), std::string::npos) << result.errors;
}

TEST_F(ParadoxImportTest, DryRunReportsWhatWouldBeImportedAndChangesNothing)
{
    ParadoxFixture table(paradoxPath, ParadoxFixture::technoteFields());
    for (int i = 0; i < 3; ++i)
        table.add(record("C", "T", "1.0", "S", std::string("body")));
    table.write();
    const auto before = std::filesystem::last_write_time(path);
    const auto result = notebin({"import", path, paradoxPath, "--dry-run"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(paradoxPath + ": 3 technotes"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("would import 3 technotes"), std::string::npos) << result.output;
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST_F(ParadoxImportTest, ACodePageGivenOnTheCommandLineWins)
{
    ParadoxFixture table(paradoxPath, ParadoxFixture::technoteFields(), 1252);
    table.add(record("C", "\x82t\x82", nullptr, nullptr, std::nullopt));
    table.write();
    ASSERT_EQ(notebin({"import", path, paradoxPath, "--code-page", "437"}).exitCode, 0);
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin"), "été");
    const auto unknown = notebin({"import", path, paradoxPath, "--code-page", "4711"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.errors.find("code page 4711 is not known"), std::string::npos) << unknown.errors;
}

}  // namespace
}  // namespace zorvane::test
