#include "ExtractedFile.h"
#include "TextLines.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

namespace zorvane::notebin {

void PrintTo(const Technote& t, std::ostream* out)
{
    *out << ::testing::PrintToString(std::vector<std::string>{t.category, t.topic, t.delphiVersion,
                                                              t.technoteSource, t.body});
}

namespace {

std::string lines(const std::vector<std::string>& all, const std::string& end)
{
    std::string text;
    for (const auto& line : all)
        text += line + end;
    return text;
}

std::vector<std::string> layout(const std::string& topic, const std::string& category, const std::string& version,
                                const std::vector<std::string>& body)
{
    std::vector<std::string> all = {"Zorvane",    "---------------", "Technote No. : 17", "", "Topic : ", topic, "",
                                    "Category : ", category,         "",                  "Delphi Version : ",
                                    version,       "",               "Technote : "};
    all.insert(all.end(), body.begin(), body.end());
    return all;
}

TEST(TextLinesTest, SplitsAtCrLfOrLfAndAFinalBreakEndsTheLastLine)
{
    const std::pair<std::string, std::vector<std::string_view>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\r\n", {"a\rb"}},
        {"\n", {""}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(TextLines::split(text), expected);
    }
    EXPECT_EQ(TextLines::joinCrLf({"a", "", "b"}), "a\r\n\r\nb");
    EXPECT_EQ(TextLines::joinCrLf({}), "");
}

TEST(ExtractedFileTest, ReadsBothEncodingsAndLineEnds)
{
    const Technote expected{"FORMS", "CAF\xC3\x89 AND \xE2\x82\xAC", "2.0", "", "First line\r\n\r\n  code \xC3\xA9"};
    const auto utf8 = layout("CAF\xC3\x89 AND \xE2\x82\xAC", "FORMS", "2.0", {"First line", "", "  code \xC3\xA9"});
    const auto windows = layout("CAF\xC9 AND \x80", "FORMS", "2.0", {"First line", "", "  code \xE9"});
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8, CR LF", lines(utf8, "\r\n")},
        {"UTF-8, LF", lines(utf8, "\n")},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + lines(utf8, "\r\n")},
        {"Windows-1252, CR LF", lines(windows, "\r\n")},
        {"Windows-1252, LF", lines(windows, "\n")},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExtractedFile::parse(bytes), expected);
    }
}

TEST(ExtractedFileTest, EmptyValuesAndAnEmptyBodyComeBackEmpty)
{
    EXPECT_EQ(ExtractedFile::parse(lines(layout("", "", "", {}), "\r\n")), Technote{});
}

TEST(ExtractedFileTest, KeepsTheBodysLinesBlankOnesAndIndentsIncluded)
{
    const auto file = lines(layout("T", "C", "All", {"", "  indented", "", "last", ""}), "\r\n");
    EXPECT_EQ(ExtractedFile::parse(file).body, "\r\n  indented\r\n\r\nlast\r\n");
}

TEST(ExtractedFileTest, AcceptsLabelsWhoseTrailingBlankWasTrimmed)
{
    auto all = layout("T", "C", "1.0", {"body"});
    for (auto& line : all) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    }
    EXPECT_EQ(ExtractedFile::parse(lines(all, "\n")).topic, "T");
}

TEST(ExtractedFileTest, NamesTheLineThatDoesNotFitTheLayout)
{
    const auto good = layout("T", "C", "1.0", {"body"});
    const auto changed = [&](std::size_t index, const std::string& text) {
        auto all = good;
        all[index] = text;
        return lines(all, "\r\n");
    };
    const auto cut = [&](std::size_t count) {
        return lines(std::vector<std::string>(good.begin(), good.begin() + static_cast<long>(count)), "\r\n");
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1: the file ends where \"Zorvane\" should be"},
        {changed(0, "Notebin"), "line 1: expected \"Zorvane\""},
        {changed(1, "-----"), "line 2: expected \"---------------\""},
        {changed(2, "Record : 5"), "line 3: expected \"Technote No. : ...\""},
        {changed(3, "x"), "line 4: expected \"\""},
        {changed(4, "Title : "), "line 5: expected \"Topic : \""},
        {changed(10, "Version : "), "line 11: expected \"Delphi Version : \""},
        {cut(9), "line 10: the file ends where \"\" should be"},
        {cut(13), "line 14: the file ends where \"Technote : \" should be"},
    };
    for (const auto& [file, message] : cases) {
        const auto error = toolErrorText([&] { ExtractedFile::parse(file); });
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
}

TEST(ExtractedFileTest, WritesTheFourteenLineLayout)
{
    const Technote technote{"DATABASE", "A TOPIC", "3.0", "SOURCE", "one\r\ntwo"};
    EXPECT_EQ(ExtractedFile::format(technote, 17),
              "Zorvane\r\n---------------\r\nTechnote No. : 17\r\n\r\nTopic : \r\nA TOPIC\r\n\r\n"
              "Category : \r\nDATABASE\r\n\r\nDelphi Version : \r\n3.0\r\n\r\nTechnote : \r\none\r\ntwo\r\n");
    EXPECT_EQ(ExtractedFile::format(Technote{}, -1),
              "Zorvane\r\n---------------\r\nTechnote No. : -1\r\n\r\nTopic : \r\n\r\n\r\nCategory : \r\n\r\n\r\n"
              "Delphi Version : \r\n\r\n\r\nTechnote : \r\n");
}

TEST(ExtractedFileTest, WritesEveryBodyLineWithCrLfAndHeaderValuesOnOneLine)
{
    const Technote technote{"C", "TWO\r\nLINES", "1.0", "", "lf\nonly\r\nlast\r\n"};
    const auto file = ExtractedFile::format(technote, 1);
    EXPECT_TRUE(file.ends_with("Technote : \r\nlf\r\nonly\r\nlast\r\n")) << file;
    EXPECT_EQ(ExtractedFile::parse(file).topic, "TWO  LINES");
}

TEST(ExtractedFileTest, ReadsBackWhatItWritesButTheSourceAndAFinalLineBreak)
{
    const Technote cases[] = {
        {"FORMS", "T", "All", "SOURCE", "a\r\n\r\n  b"},
        {"", "", "", "", ""},
        {"C", "\xC3\xA9\xE2\x82\xAC", "2.0", "", "\r\nstarts blank"},
        {"C", "T", "1.0", "", "ends with a break\r\n"},
        {"C", "T", "1.0", "", "two breaks\r\n\r\n"},
    };
    for (const auto& technote : cases) {
        SCOPED_TRACE(::testing::PrintToString(technote));
        auto expected = technote;
        expected.technoteSource.clear();
        if (expected.body.ends_with("\r\n"))
            expected.body.resize(expected.body.size() - 2);
        EXPECT_EQ(ExtractedFile::parse(ExtractedFile::format(technote, 5)), expected);
    }
}

}  // namespace
}  // namespace zorvane::notebin
