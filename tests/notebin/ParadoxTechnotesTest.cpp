#include "ParadoxFixture.h"
#include "ParadoxTechnotes.h"
#include "TableProbe.h"
#include "TempDir.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zorvane::notebin {
namespace {

using test::ParadoxFieldSpec;
using test::ParadoxFixture;

struct Read {
    Technote technote;
    std::string where;
};

class ParadoxTechnotesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("NOTEBIN.DB");

    std::vector<Read> read(std::optional<int> codePage = std::nullopt) const
    {
        std::vector<Read> all;
        ParadoxTechnotes(path, codePage).read([&](Technote&& t, const std::string& where) {
            all.push_back({std::move(t), where});
        });
        return all;
    }

    std::string readError() const
    {
        return toolErrorText([&] { read(); });
    }
};

TEST_F(ParadoxTechnotesTest, FindsTheFiveFieldsByNameInAnyLetterCaseAndOrder)
{
    ParadoxFixture table(path, {{"TECHNOTE", ParadoxFieldSpec::Memo, 20},
                                {"Extra", ParadoxFieldSpec::Alpha, 5},
                                {"topic", ParadoxFieldSpec::Alpha, 60},
                                {"DelphiVersion", ParadoxFieldSpec::Alpha, 16},
                                {"CATEGORY", ParadoxFieldSpec::Alpha, 40},
                                {"technotesource", ParadoxFieldSpec::Alpha, 64}});
    table.add({std::string("Body line\r\nsecond"), std::string("x"), std::string("A TOPIC"), std::string("2.0"),
               std::string("FORMS"), std::string("ME")});
    table.write();
    const auto all = read();
    ASSERT_EQ(all.size(), 1u);
    const auto& t = all[0].technote;
    EXPECT_EQ(t.category, "FORMS");
    EXPECT_EQ(t.topic, "A TOPIC");
    EXPECT_EQ(t.delphiVersion, "2.0");
    EXPECT_EQ(t.technoteSource, "ME");
    EXPECT_EQ(t.body, "Body line\r\nsecond");
    EXPECT_EQ(all[0].where, path + ", record 1");
}

TEST_F(ParadoxTechnotesTest, TurnsTheTablesCodePageIntoUtf8)
{
    const struct {
        int tableCodePage;
        std::optional<int> chosen;
        const char* bytes;
        const char* text;
    } cases[] = {
        {1252, std::nullopt, "CAF\xC9 \x80 \xFC", "CAFÉ € ü"},
        {437, std::nullopt, "CAF\x90 \x9C \x81", "CAFÉ £ ü"},
        {850, std::nullopt, "\xB5\xD0", "Áð"},
        {1252, 437, "\x82t\x82", "été"},
        {0, std::nullopt, "\x82t\x82", "été"},  // no code page: DOS
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(path);
        ParadoxFixture table(path, ParadoxFixture::technoteFields(), c.tableCodePage);
        const std::string longMemo = std::string(3000, 'x') + c.bytes;
        table.add({std::string(c.bytes), std::string(c.bytes), std::string(c.bytes), std::string(c.bytes), longMemo});
        table.write();
        const auto t = read(c.chosen).at(0).technote;
        for (const auto* value : {&t.category, &t.topic, &t.delphiVersion, &t.technoteSource})
            EXPECT_EQ(*value, c.text);
        EXPECT_EQ(t.body, std::string(3000, 'x') + c.text);
    }
}

TEST_F(ParadoxTechnotesTest, BlankFieldsStayBlankAndLongMemosComeWhole)
{
    ParadoxFixture table(path, ParadoxFixture::technoteFields(11));
    table.add({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    const std::string longMemo(100000, 'm');
    table.add({std::string("C"), std::nullopt, std::string("All"), std::nullopt, longMemo});
    table.write();
    const auto all = read();
    ASSERT_EQ(all.size(), 2u);
    for (const auto* value : fieldsOf(all[0].technote))
        EXPECT_EQ(*value, "");
    EXPECT_EQ(all[1].technote.topic, "");
    EXPECT_EQ(all[1].technote.body, longMemo);
}

TEST_F(ParadoxTechnotesTest, RefusesATableWithoutTheFieldsNamingTheMissingOnes)
{
    ParadoxFixture table(path, {{"Category", ParadoxFieldSpec::Alpha, 40}, {"Topic", ParadoxFieldSpec::Alpha, 128},
                                {"Source", ParadoxFieldSpec::Alpha, 64}});
    table.write();
    EXPECT_EQ(readError(), path + ": the Paradox table has no field DelphiVersion, TechnoteSource, Technote");
}

TEST_F(ParadoxTechnotesTest, RefusesAFieldThatHoldsNoText)
{
    auto fields = ParadoxFixture::technoteFields();
    fields[2] = {"DelphiVersion", ParadoxFieldSpec::Short, 2};
    ParadoxFixture(path, fields).write();
    EXPECT_EQ(readError(), path + ": field DelphiVersion is of type 3, not an alpha or memo field");
}

TEST_F(ParadoxTechnotesTest, ErrorsNameTheRecordAndField)
{
    ParadoxFixture table(path, ParadoxFixture::technoteFields());
    for (int i = 0; i < 3; ++i)
        table.add({std::string("C"), std::string("T"), std::nullopt, std::nullopt, std::string(5000, 'b')});
    table.write();
    std::filesystem::resize_file(dir.file("NOTEBIN.MB"), 3 * 4096);
    EXPECT_TRUE(readError().starts_with(path + ", record 2, field Technote: the memo's reference leads past the end"))
        << readError();
}

TEST_F(ParadoxTechnotesTest, StopsPxlibWhenADamagedHeaderSendsItIntoALoop)
{
    ParadoxFixture table(path, ParadoxFixture::technoteFields());
    table.add({std::string("C"), std::string("T"), std::nullopt, std::nullopt, std::nullopt});
    table.write();
    // A key in the header's encryption field of a table that is not encrypted.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(0x5F).put('\x6E');
    const auto error = toolErrorText([&] { ParadoxTable(path, std::chrono::milliseconds(500)).next(); });
    EXPECT_EQ(error, path + ": pxlib gave no answer for 500 ms and was stopped; the table may be damaged");
}

TEST_F(ParadoxTechnotesTest, RefusesFilesThatAreNoReadableParadoxTable)
{
    const auto writeBytes = [](const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* message;
    } cases[] = {
        {"text", [&](auto& p) { writeBytes(p, std::string(3000, 'z')); }, "not a Paradox table"},
        {"empty", [&](auto& p) { writeBytes(p, ""); }, "not a Paradox table"},
        {"SQLite", [](auto& p) { test::TableProbe(p).execute("CREATE TABLE Notebin (Topic)"); },
         "an SQLite database, not a Paradox table"},
        {"cut short",
         [](auto& p) {
             ParadoxFixture table(p, ParadoxFixture::technoteFields());
             for (int i = 0; i < 100; ++i)
                 table.add({std::string("C"), std::string(100, 't'), std::nullopt, std::nullopt, std::nullopt});
             table.write();
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         "shorter than its header says"},
        {"missing", [](auto&) {}, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        c.make(path);
        EXPECT_NE(readError().find(c.message), std::string::npos) << readError();
        EXPECT_TRUE(readError().starts_with(path + ": ")) << readError();
    }
}

}  // namespace
}  // namespace zorvane::notebin
