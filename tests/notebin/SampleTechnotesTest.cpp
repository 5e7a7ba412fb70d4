#include "SampleTechnotes.h"
#include "ToolError.h"

#include <gtest/gtest.h>

namespace zorvane::notebin {
namespace {

TEST(SampleTechnotesTest, ReadsRecordsWithCrLfBodies)
{
    const auto technotes = parseSampleTechnotes("# comment\n"
                                                "%%\r\n"
                                                "Category: FORMS\n"
                                                "Topic: FIRST\n"
                                                "DelphiVersion: 1.0\n"
                                                "TechnoteSource: TEAM\n"
                                                "--\n"
                                                "line one\n"
                                                "\n"
                                                "  code\n"
                                                "\n"
                                                "\n"
                                                "%%\n"
                                                "Category: \n"
                                                "Topic: SECOND\n"
                                                "DelphiVersion: All\n"
                                                "TechnoteSource: TEAM\n"
                                                "--\n");
    ASSERT_EQ(technotes.size(), 2u);
    EXPECT_EQ(technotes[0].category, "FORMS");
    EXPECT_EQ(technotes[0].topic, "FIRST");
    EXPECT_EQ(technotes[0].delphiVersion, "1.0");
    EXPECT_EQ(technotes[0].technoteSource, "TEAM");
    EXPECT_EQ(technotes[0].body, "line one\r\n\r\n  code");
    EXPECT_EQ(technotes[1].category, "");
    EXPECT_EQ(technotes[1].body, "");
}

TEST(SampleTechnotesTest, NamesTheLineOfAMalformedRecord)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Category: X\n", "line 1: expected \"%%\""},
        {"%%\nCategory: X\nTitle: Y\n", "line 3: expected \"Topic: ...\""},
        {"%%\nCategory: X\nTopic: Y\nDelphiVersion: 1.0\nTechnoteSource: S\nbody\n", "line 6: expected \"--\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            parseSampleTechnotes(text);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("sample technotes, ") + message);
        }
    }
}

TEST(SampleTechnotesTest, BuiltInSamplesParse)
{
    EXPECT_GE(sampleTechnotes().size(), 40u);
}

}  // namespace
}  // namespace zorvane::notebin
