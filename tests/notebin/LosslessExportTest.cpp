#include "Connection.h"
#include "NotebinToolFixture.h"
#include "Statement.h"
#include "TechnoteGenerator.h"

#include <sqlite3.h>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// The five fields, each as an SQL expression.
struct Row {
    const char* category;
    const char* topic;
    const char* version;
    const char* source;
    const char* body;
};

// Values no edit in Zorvane would make, but other tools do; with untyped
// fields the source table keeps every storage class as it was written.
const Row awkward[] = {
    {"'TABS' || char(9) || 'IN'", "'  SPACES AROUND  '", "' 2.0 '", "char(9)", "'tab' || char(9) || 'end'"},
    {"'C' || char(13, 10) || 'R'", "'LF' || char(10) || 'CR' || char(13) || 'END'", "char(10)", "char(13, 10)",
     "'crlf' || char(13, 10) || 'lf' || char(10) || 'cr' || char(13) || 'mixed'"},
    {"'end' || char(13, 10)", "'two ends' || char(10, 10)", "char(13)", "' '",
     "'trailing' || char(13, 10) || char(13, 10)"},
    {"NULL", "''", "NULL", "''", "''"},
    {"''", "NULL", "''", "NULL", "NULL"},
    {"'CAFÉ €'", "'漢字 ✓ Ωμέγα 😀 \u202EREVERSED'", "'Ü'", "'ÆØÅ'", "'emoji 😀' || char(10) || 'ß'"},
    // The longest values the fields of a table notebin makes allow, in characters of several bytes.
    {"replace(hex(zeroblob(40)), '00', 'é')", "replace(hex(zeroblob(128)), '00', '😀')",
     "replace(hex(zeroblob(16)), '00', '€')", "replace(hex(zeroblob(64)), '00', 'ß')",
     "replace(hex(zeroblob(100000)), '00', 'λ' || char(13, 10))"},
    // Text that is not UTF-8: stray bytes, a cut character, Windows-1252, a NUL.
    {"CAST(x'FF' AS TEXT)", "CAST(x'43C3' AS TEXT)", "CAST(x'80808080' AS TEXT)", "CAST(x'4E00554C' AS TEXT)",
     "CAST(x'C0AF00ED' || hex(zeroblob(8)) || x'EDA080' AS TEXT)"},
    {"CAST(replace(hex(zeroblob(40)), '00', x'FF') AS TEXT)", "'N' || char(0) || 'UL'", "CAST(x'00' AS TEXT)",
     "'ok'", "CAST(x'E282' AS TEXT)"},
    // Numbers and blobs where text is expected.
    {"42", "-9223372036854775808", "9223372036854775807", "0", "-1"},
    {"0.1", "3.141592653589793", "1e308", "9e999", "-2.5e-308"},
    {"x''", "x'00FF10'", "zeroblob(3)", "x'C328'", "CAST('blob text' AS BLOB)"},
};

constexpr int awkwardIds[] = {90, 3, 7000, 12, 11, 400, 5, 6, 1, 2, 8, 9999};
static_assert(std::size(awkwardIds) == std::size(awkward));
constexpr int generatedCount = 60;
constexpr const char* untypedTable =
    "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category, Topic, DelphiVersion, TechnoteSource, Technote)";

// Each field's storage class and bytes; `typed` for a table whose TEXT
// fields turn numbers into text of the same digits, as SQLite's affinity does.
std::string fieldsQuery(bool typed)
{
    std::string row;
    for (const char* field : {"Category", "Topic", "DelphiVersion", "TechnoteSource", "Technote"}) {
        const std::string name = field;
        const std::string kind = typed ? "CASE WHEN typeof(" + name + ") IN ('integer', 'real') THEN 'text' ELSE typeof(" +
                                             name + ") END"
                                       : "typeof(" + name + ")";
        row += (row.empty() ? "" : " || '|' || ") + kind + " || ':' || hex(" + name + ")";
    }
    return "SELECT " + row + " FROM Notebin ORDER BY rowid";
}

class LosslessExportTest : public NotebinToolTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(probe.execute(untypedTable), "");
        for (std::size_t i = 0; i < std::size(awkward); ++i) {
            const auto& r = awkward[i];
            ASSERT_EQ(probe.execute("INSERT INTO Notebin VALUES (" + std::to_string(awkwardIds[i]) + ", " + r.category +
                                    ", " + r.topic + ", " + r.version + ", " + r.source + ", " + r.body + ")"),
                      "")
                << i;
        }
        addGenerated();
    }

    void addGenerated() const
    {
        Connection database(path, SQLITE_OPEN_READWRITE, {});
        Statement insert(database, "INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, "
                                   "Technote) VALUES (?, ?, ?, ?, ?)");
        notebin::TechnoteGenerator generator(7);
        notebin::Technote technote;
        for (int i = 0; i < generatedCount; ++i) {
            generator.next(technote);
            technote.technoteSource = i % 2 ? "GENERATED" : "";
            int index = 0;
            for (const auto* value : notebin::fieldsOf(technote))
                insert.bind(++index, *value);
            insert.run();
        }
    }
};

TEST_F(LosslessExportTest, ExportThenImportGivesBackEveryValueExactlyInRecordOrder)
{
    const auto exported = notebin({"export", path, dir.file("out")});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    EXPECT_NE(exported.output.find("exported " + std::to_string(std::size(awkward) + generatedCount) + " technotes"),
              std::string::npos)
        << exported.output;

    const struct {
        const char* name;
        bool typed;
    } targets[] = {{"made by notebin create", true}, {"of untyped fields", false}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        const auto copy = dir.file(std::string(target.typed ? "typed" : "untyped") + ".DB");
        if (target.typed) {
            ASSERT_EQ(notebin({"create", copy}).exitCode, 0);
        } else {
            ASSERT_EQ(TableProbe(copy).execute(untypedTable), "");
        }
        const auto imported = notebin({"import", copy, dir.file("out")});
        ASSERT_EQ(imported.exitCode, 0) << imported.errors;
        EXPECT_EQ(imported.errors, "") << "nothing cut";
        const auto expected = column(fieldsQuery(target.typed));
        const auto copied = TableProbe(copy).column(fieldsQuery(target.typed));
        ASSERT_EQ(copied.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(copied[i], expected[i]) << "record " << i + 1;
    }
}

TEST_F(LosslessExportTest, ExportWritesOneJsonLinesFileHeadedByFormatFieldsAndCount)
{
    ASSERT_EQ(notebin({"export", path, dir.file("out")}).exitCode, 0);
    EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"technotes.jsonl"});
    std::ifstream file(dir.file("out/technotes.jsonl"), std::ios::binary);
    std::string header;
    std::string first;
    std::string second;
    std::getline(file, header);
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(header, "{\"format\":\"notebin-technotes\",\"version\":1,\"fields\":[\"Category\",\"Topic\","
                      "\"DelphiVersion\",\"TechnoteSource\",\"Technote\"],\"count\":" +
                          std::to_string(std::size(awkward) + generatedCount) + "}");
    // Row ids 1 and 2: text that is not UTF-8 or holds NUL bytes as its bytes, numbers as themselves.
    EXPECT_EQ(first, "{\"Category\":{\"text_hex\":\"" + std::string(80, 'F') +
                         "\"},\"Topic\":{\"text_hex\":\"4E00554C\"},\"DelphiVersion\":{\"text_hex\":\"00\"},"
                         "\"TechnoteSource\":{\"text\":\"ok\"},\"Technote\":{\"text_hex\":\"E282\"}}");
    EXPECT_EQ(second, "{\"Category\":{\"integer\":42},\"Topic\":{\"integer\":-9223372036854775808},"
                      "\"DelphiVersion\":{\"integer\":9223372036854775807},\"TechnoteSource\":{\"integer\":0},"
                      "\"Technote\":{\"integer\":-1}}");
}

TEST_F(LosslessExportTest, ExportNeverOverwritesTheFileUnlessForced)
{
    fs::create_directory(dir.file("out"));
    writeFile("out/technotes.jsonl", "precious");
    writeFile("out/other.txt", "kept");
    const auto refused = notebin({"export", path, dir.file("out")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("1 file is in the way (" + dir.file("out/technotes.jsonl") + ")"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(contentOf(dir.file("out/technotes.jsonl")), "precious");

    const auto forced = notebin({"export", path, dir.file("out"), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.errors;
    EXPECT_TRUE(contentOf(dir.file("out/technotes.jsonl")).starts_with("{\"format\":\"notebin-technotes\""));
    EXPECT_EQ(namesIn(dir.file("out")), (std::vector<std::string>{"other.txt", "technotes.jsonl"}))
        << "no hidden folder left";
}

class DamagedJsonLinesTest : public NotebinToolTest {
protected:
    void SetUp() override { ASSERT_EQ(notebin({"create", path}).exitCode, 0); }
};

TEST_F(DamagedJsonLinesTest, AFileOutOfTheFormatIsRefusedNamingItsLineAndNothingIsAdded)
{
    const std::string header = "{\"format\":\"notebin-technotes\",\"version\":1,\"fields\":[\"Category\",\"Topic\","
                               "\"DelphiVersion\",\"TechnoteSource\",\"Technote\"]";
    const std::string counted2 = header + ",\"count\":2}\n";
    const std::string good = "{\"Category\":null,\"Topic\":{\"text\":\"T\"},\"DelphiVersion\":null,"
                             "\"TechnoteSource\":null,\"Technote\":{\"text\":\"body\"}}";
    const auto with = [&](const std::string& topic) {
        return "{\"Category\":null,\"Topic\":" + topic +
               ",\"DelphiVersion\":null,\"TechnoteSource\":null,\"Technote\":null}";
    };
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto third = counted2 + good + "\n";  // a good technote first: the refusal takes it back too
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"a last line cut short", counted2 + good + "\n" + good.substr(0, 40), "line 3: the file ends inside this line"},
        {"a last line without its line end", counted2 + good + "\n" + good, "line 3: the file ends inside this line"},
        {"cut at a line end", counted2 + good + "\n",
         "the header announces 2 technotes and the file holds 1: it was cut short"},
        {"an empty file", "", "the file is empty"},
        {"no header", good + "\n", "line 1: not a header naming the format \"notebin-technotes\""},
        {"a newer version", "{\"format\":\"notebin-technotes\",\"version\":2}\n", "line 1: version 2 of the format"},
        {"not JSON", header + "}\n" + good + "\n{\"Category\":\n", "line 3: not JSON"},
        {"a field missing", header + "}\n{\"Topic\":null}\n", "line 2: the technote has no field Category"},
        {"a field too many", header + "}\n" + good.substr(0, good.size() - 1) + ",\"Id\":1}\n",
         "line 2: the technote has fields other than"},
        {"a NUL in text", header + "}\n" + with("{\"text\":\"N\\u0000UL\"}") + "\n",
         "line 2: Topic: \"text\" holds a NUL character"},
        {"odd hex", header + "}\n" + with("{\"text_hex\":\"ABC\"}") + "\n",
         "line 2: Topic: an odd number of hexadecimal digits"},
        {"not hex", header + "}\n" + with("{\"blob_hex\":\"ZZ\"}") + "\n", "line 2: Topic: \"ZZ\" is not a hexadecimal"},
        {"a bare string", header + "}\n" + with("\"T\"") + "\n", "line 2: Topic: a value must be null or an object"},
        {"a real not a number", header + "}\n" + with("{\"real\":\"1.5x\"}") + "\n",
         "line 2: Topic: \"1.5x\" is not a real number"},
        {"an integer beyond 64 bits", header + "}\n" + with("{\"integer\":9223372036854775808}") + "\n",
         "line 2: Topic: \"integer\" is beyond 64 bits"},
        {"an unknown kind", header + "}\n" + with("{\"date\":\"today\"}") + "\n",
         "line 2: Topic: unknown kind of value \"date\""},
        // Deep enough to exhaust the stack of a parser that follows it.
        {"deep nesting in the header", "{\"format\":\"notebin-technotes\",\"version\":" + nested(50000) + "}\n",
         "line 1: nested deeper than the format's 2 levels"},
        {"deep nesting in a technote", third + with(nested(200000)) + "\n",
         "line 3: nested deeper than the format's 2 levels"},
        {"deep nesting never closed", third + std::string(100000, '[') + "\n",
         "line 3: nested deeper than the format's 2 levels"},
        {"one level deeper than the format", third + with("{\"text\":[\"T\"]}") + "\n",
         "line 3: nested deeper than the format's 2 levels"},
        {"a field given twice", third + with("{\"text\":\"A\"},\"Topic\":{\"text\":\"B\"}") + "\n",
         "line 3: \"Topic\" is given twice"},
        {"a kind of value given twice", third + with("{\"text\":\"A\",\"text\":\"B\"}") + "\n",
         "line 3: \"text\" is given twice"},
        {"a header key given twice", header + ",\"count\":1,\"count\":1}\n" + good + "\n",
         "line 1: \"count\" is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("damaged.jsonl", c.content);
        const auto result = notebin({"import", path, dir.file("damaged.jsonl")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.errors.find(dir.file("damaged.jsonl") + ": " + c.message), std::string::npos)
            << result.errors;
        EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
    }
}

TEST_F(DamagedJsonLinesTest, AJsonLinesFileIsToldApartByNameOrByItsFirstCharacter)
{
    const std::string file = "{\"format\":\"notebin-technotes\",\"version\":1,\"fields\":[\"Category\",\"Topic\","
                             "\"DelphiVersion\",\"TechnoteSource\",\"Technote\"]}\r\n"
                             "{\"Category\":{\"text\":\"\"},\"Topic\":{\"text_hex\":\"4E00554C\"},\"DelphiVersion\":"
                             "{\"real\":\"0.5\"},\"TechnoteSource\":{\"integer\":7},\"Technote\":{\"blob_hex\":\"00ff\"}}"
                             "\r\n";
    fs::create_directory(dir.file("in"));
    writeFile("in/a.jsonl", file);
    writeFile("in/b.txt", "\xEF\xBB\xBF" + file);
    const auto result = notebin({"import", path, dir.file("in")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(column("SELECT quote(Category) || '|' || hex(Topic) || '|' || typeof(Topic) || '|' || DelphiVersion || "
                     "'|' || TechnoteSource || '|' || typeof(Technote) || ':' || hex(Technote) FROM Notebin"),
              std::vector<std::string>(2, "''|4E00554C|text|0.5|7|blob:00FF"));
}

}  // namespace
}  // namespace zorvane::test
