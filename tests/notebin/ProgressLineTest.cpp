#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorvane::notebin {
namespace {

constexpr const char* erase = "\r\x1b[K";

TEST(ProgressLineTest, OffItShowsOnlyTheNotes)
{
    std::ostringstream out;
    {
        ProgressLine progress(out, "import: ", false, 1);
        progress.step();
        progress.note("cut");
        progress.step();
    }
    EXPECT_EQ(out.str(), "cut\n");
}

TEST(ProgressLineTest, RedrawsTheCountInPlaceAndKeepsNotesOnLinesOfTheirOwn)
{
    std::ostringstream out;
    {
        ProgressLine progress(out, "import: ", true, 2);
        for (int i = 0; i < 3; ++i)
            progress.step();
        progress.note("cut");
        progress.step();
    }
    const std::string e = erase;
    EXPECT_EQ(out.str(), e + "import: 2 technotes" + e + "cut\n" + e + "import: 3 technotes" + e +
                             "import: 4 technotes" + e);
}

}  // namespace
}  // namespace zorvane::notebin
