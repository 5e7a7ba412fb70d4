#include "NotebinToolFixture.h"
#include "TechnoteExporter.h"

#include <algorithm>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

std::string extracted(const std::string& topic, const std::string& category, const std::string& version,
                      const std::string& body, const std::string& end = "\r\n")
{
    std::string file = "Zorvane" + end + "---------------" + end + "Technote No. : -1" + end + end + "Topic : " + end +
                       topic + end + end + "Category : " + end + category + end + end + "Delphi Version : " + end +
                       version + end + end + "Technote : " + end;
    return body.empty() ? file : file + body + end;
}

class ImportExportTest : public NotebinToolTest {
protected:
    void SetUp() override { ASSERT_EQ(notebin({"create", path}).exitCode, 0); }

    std::vector<std::string> stored() const
    {
        return column("SELECT quote(Category) || '|' || quote(Topic) || '|' || quote(DelphiVersion) || '|' || "
                      "quote(TechnoteSource) || '|' || quote(replace(Technote, char(13), '\\r')) FROM Notebin "
                      "ORDER BY Id");
    }
};

TEST_F(ImportExportTest, ImportsExtractedFilesInEitherEncodingAndLineEnd)
{
    writeFile("utf8.txt", extracted("CAF\xC3\x89", "FORMS", "2.0", "line one\r\n\r\nline \xE2\x82\xAC"));
    writeFile("windows.txt", extracted("CAF\xC9", "", "All", "\x80 only", "\n"));
    const auto result = notebin({"import", path, dir.file("utf8.txt"), dir.file("windows.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(path + ": imported 2 technotes"), std::string::npos) << result.output;
    EXPECT_EQ(stored(), (std::vector<std::string>{"'FORMS'|'CAFÉ'|'2.0'|NULL|'line one\\r\n\\r\nline €'",
                                                  "NULL|'CAFÉ'|'All'|NULL|'€ only'"}));
}

TEST_F(ImportExportTest, ImportsAFolderOfExtractedFilesInNameOrder)
{
    fs::create_directory(dir.file("notes"));
    writeFile("notes/b.txt", extracted("SECOND", "C", "1.0", ""));
    writeFile("notes/a.txt", extracted("FIRST", "C", "1.0", "body"));
    writeFile("notes/.hidden", "not a technote");
    const auto result = notebin({"import", path, dir.file("notes")});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(dir.file("notes") + ": 2 technotes"), std::string::npos) << result.output;
    EXPECT_EQ(column("SELECT Topic || '|' || quote(Technote) FROM Notebin ORDER BY Id"),
              (std::vector<std::string>{"FIRST|'body'", "SECOND|NULL"}));
}

TEST_F(ImportExportTest, AFileOutOfLayoutIsNamedAndNothingIsAdded)
{
    writeFile("good.txt", extracted("GOOD", "C", "1.0", "body"));
    writeFile("bad.txt", "Zorvane\r\n---------------\r\nTechnote No. : 1\r\n\r\nTitle : \r\n");
    const auto result = notebin({"import", path, dir.file("good.txt"), dir.file("bad.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(dir.file("bad.txt") + ": line 5: expected \"Topic : \""), std::string::npos)
        << result.errors;
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
}

TEST_F(ImportExportTest, CutsAndReportsAValueTooLongForItsField)
{
    writeFile("long.txt", extracted(std::string(130, 'T'), "C", "1.0", ""));
    const auto result = notebin({"import", path, dir.file("long.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find(dir.file("long.txt") + ": Topic cut to 128 characters (it had 130)"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(scalar("SELECT length(Topic) FROM Notebin"), "128");
}

TEST_F(ImportExportTest, ExportWritesEachTechnoteToAFileNamedAfterIt)
{
    ASSERT_EQ(probe.execute("INSERT INTO Notebin (Id, Category, Topic, DelphiVersion, Technote) VALUES "
                            "(7, 'FORMS', 'WHY/HOW: A \"TEST\"?', '2.0', 'one' || char(13, 10) || 'two'), "
                            "(1234567, NULL, NULL, NULL, NULL)"),
              "");
    const auto result = notebin({"export", path, dir.file("out"), "--format", "text"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("exported 2 technotes to " + dir.file("out")), std::string::npos) << result.output;
    std::ifstream file(dir.file("out/000007 WHY HOW A TEST.tnt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              "Zorvane\r\n---------------\r\nTechnote No. : 7\r\n\r\nTopic : \r\nWHY/HOW: A \"TEST\"?\r\n\r\n"
              "Category : \r\nFORMS\r\n\r\nDelphi Version : \r\n2.0\r\n\r\nTechnote : \r\none\r\ntwo\r\n");
    EXPECT_TRUE(fs::exists(dir.file("out/1234567.tnt")));
}

TEST_F(ImportExportTest, ExportNeverOverwritesAFileUnlessForced)
{
    ASSERT_EQ(probe.execute("INSERT INTO Notebin (Topic) VALUES ('ONE'), ('TWO')"), "");
    fs::create_directory(dir.file("out"));
    writeFile("out/000002 TWO.tnt", "precious");
    const auto refused = notebin({"export", path, dir.file("out"), "--format", "text"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("1 file is in the way (" + dir.file("out/000002 TWO.tnt") + ")"), std::string::npos)
        << refused.errors;
    EXPECT_FALSE(fs::exists(dir.file("out/000001 ONE.tnt"))) << "nothing is written";
    std::ifstream kept(dir.file("out/000002 TWO.tnt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");

    EXPECT_EQ(notebin({"export", path, dir.file("out"), "--format", "text", "--force"}).exitCode, 0);
    std::ifstream replaced(dir.file("out/000002 TWO.tnt"));
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(replaced), {}).starts_with("Zorvane\r\n"));
}

TEST_F(ImportExportTest, TextExportThenImportGivesTheSameFieldsButWhatTheLayoutCannotCarry)
{
    fs::remove(path);
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    ASSERT_EQ(probe.execute("INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) VALUES "
                            "('', 'CAFÉ € ✓', NULL, 'GONE', 'lf' || char(10) || 'only' || char(10)),"
                            "('C', '', '1.0', NULL, '  indented' || char(13, 10, 13, 10) || 'end' || char(13, 10)),"
                            "('C', 'BLANK BODY', 'All', NULL, '')"),
              "");
    const auto expected = column(
        "SELECT quote(nullif(Category, '')) || '|' || quote(nullif(Topic, '')) || '|' || "
        "quote(nullif(DelphiVersion, '')) || '|' || quote(nullif(rtrim(replace(Technote, char(13, 10), char(10)), "
        "char(10)), '')) FROM Notebin ORDER BY Id");
    ASSERT_EQ(notebin({"export", path, dir.file("out"), "--format", "text"}).exitCode, 0);

    const auto copy = dir.file("copy.DB");
    ASSERT_EQ(notebin({"create", copy}).exitCode, 0);
    const auto result = notebin({"import", copy, dir.file("out")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const TableProbe copied(copy);
    EXPECT_EQ(copied.column("SELECT quote(Category) || '|' || quote(Topic) || '|' || quote(DelphiVersion) || '|' || "
                            "quote(replace(Technote, char(13, 10), char(10))) FROM Notebin ORDER BY Id"),
              expected);
    EXPECT_EQ(copied.scalar("SELECT count(*) FROM Notebin WHERE TechnoteSource IS NOT NULL OR replace(Technote, "
                            "char(13, 10), '') LIKE '%' || char(10) || '%'"),
              "0")
        << "no source, and every line break is CR LF";
}

TEST_F(ImportExportTest, AnExtractedFileWithANulByteIsRefusedNamingItsLine)
{
    writeFile("good.txt", extracted("GOOD", "C", "1.0", "body"));
    writeFile("nul.txt", extracted(std::string("N\0UL", 4), "C", "1.0", "body"));
    writeFile("nulbody.txt", extracted("TOPIC", "C", "1.0", std::string("one\r\nt\0wo", 9)));
    const struct {
        const char* file;
        const char* line;
    } cases[] = {{"nul.txt", ": line 6: a NUL byte"}, {"nulbody.txt", ": line 16: a NUL byte"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = notebin({"import", path, dir.file("good.txt"), dir.file(c.file)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.errors.find(dir.file(c.file) + c.line), std::string::npos) << result.errors;
        EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
    }
}

TEST_F(ImportExportTest, TextExportNamesFilesWithinTheFileSystemsLimitAndImportGetsTheTopicsBack)
{
    std::string emoji;
    for (int i = 0; i < 128; ++i)
        emoji += "\xF0\x9F\x98\x80";
    ASSERT_EQ(probe.execute("INSERT INTO Notebin (Topic) VALUES ('" + emoji.substr(0, 80 * 4) + "'), ('" + emoji +
                            "'), ('EVIL\xE2\x80\xAEtxt.exe'), (char(27) || '[31mRED')"),
              "");
    const auto result = notebin({"export", path, dir.file("out"), "--format", "text"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "000001 " + emoji.substr(0, 61 * 4) + ".tnt");
    EXPECT_EQ(names[1], "000002 " + emoji.substr(0, 61 * 4) + ".tnt");
    EXPECT_EQ(names[2], "000003 EVILtxt.exe.tnt");
    EXPECT_EQ(names[3], "000004 [31mRED.tnt");

    const auto copy = dir.file("copy.DB");
    ASSERT_EQ(notebin({"create", copy}).exitCode, 0);
    ASSERT_EQ(notebin({"import", copy, dir.file("out")}).exitCode, 0);
    EXPECT_EQ(TableProbe(copy).column("SELECT hex(Topic) FROM Notebin ORDER BY Id"),
              column("SELECT hex(Topic) FROM Notebin ORDER BY Id"));
}

TEST(TechnoteExporterTest, NamesFilesAfterNumberAndTopic)
{
    std::string emoji;
    for (int i = 0; i < 80; ++i)
        emoji += "\xF0\x9F\x98\x80";
    const struct {
        std::int64_t number;
        std::string topic;
        std::string name;
    } cases[] = {
        {17, "HOW TO PRINT A FORM", "000017 HOW TO PRINT A FORM.tnt"},
        {1, "A/B\\C:D*E?F\"G<H>I|J", "000001 A B C D E F G H I J.tnt"},
        {2, "  TABS\tAND   SPACES  ", "000002 TABS AND SPACES.tnt"},
        {3, "ENDS WITH DOTS...", "000003 ENDS WITH DOTS.tnt"},
        {4, "", "000004.tnt"},
        {5, "???", "000005.tnt"},
        {1234567, "CAFÉ", "1234567 CAFÉ.tnt"},
        // 80 characters, but 320 bytes: cut to the 255 bytes of a name, between characters.
        {1, emoji, "000001 " + emoji.substr(0, 61 * 4) + ".tnt"},
        {1234567, emoji, "1234567 " + emoji.substr(0, 60 * 4) + ".tnt"},
        {11, "A" + emoji, "000011 A" + emoji.substr(0, 60 * 4) + ".tnt"},
        // Text direction marks, overrides and isolates, and C1 controls, are dropped.
        {6, "ABC\u202EDEF", "000006 ABCDEF.tnt"},
        {7, "\u2066X\u2069 \u200EY\u200F \u202A\u202BZ\u202C\u202D", "000007 X Y Z.tnt"},
        {8, "A\xC2\x85" "B\xC2\x9B", "000008 AB.tnt"},
        {9, "BAD\xFF", "000009 BAD\xEF\xBF\xBD.tnt"},
        {10, "ZERO\x01WIDTH\x7F", "000010 ZERO WIDTH.tnt"},
    };
    for (const auto& c : cases) {
        const auto name = notebin::TechnoteExporter::fileName(c.number, c.topic);
        EXPECT_EQ(name, c.name) << c.number;
        EXPECT_LE(name.size(), 255u);
    }
    const auto longName = notebin::TechnoteExporter::fileName(9, std::string(100, 'X') + "É");
    EXPECT_EQ(longName, "000009 " + std::string(80, 'X') + ".tnt");
}

}  // namespace
}  // namespace zorvane::test
