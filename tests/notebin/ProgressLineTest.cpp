#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorvane::notebin {
namespace {

constexpr const char* erase = "\r\x1b[K";

// A clock the test moves by hand.
struct ManualClock {
    ProgressLine::Clock::time_point time{};
    ProgressLine::Now now()
    {
        return [this] { return time; };
    }
    void pass(std::chrono::milliseconds span) { time += span; }
};

TEST(ProgressLineTest, OffItShowsOnlyTheNotes)
{
    std::ostringstream out;
    ManualClock clock;
    {
        ProgressLine progress(out, "import: ", false, 10, "technotes", clock.now());
        clock.pass(ProgressLine::redrawInterval);
        progress.step();
        progress.note("cut");
        progress.advanceTo(9);
    }
    EXPECT_EQ(out.str(), "cut\n");
}

TEST(ProgressLineTest, RedrawsInPlaceAtMostOnceAnIntervalAndKeepsNotesOnLinesOfTheirOwn)
{
    std::ostringstream out;
    ManualClock clock;
    const auto half = ProgressLine::redrawInterval / 2;
    {
        ProgressLine progress(out, "import: ", true, 0, "technotes", clock.now());
        progress.step();
        progress.note("quick: no count yet");
        clock.pass(half);
        progress.step();
        clock.pass(half);
        progress.step();
        progress.step();
        clock.pass(half);
        progress.step();
        progress.note("cut");
        clock.pass(half);
        progress.step();
    }
    const std::string e = erase;
    EXPECT_EQ(out.str(), "quick: no count yet\n" + e + "import: 3 technotes" + e + "cut\n" + e +
                             "import: 5 technotes" + e + "import: 6 technotes" + e);
}

struct Shown {
    std::uint64_t done;
    std::uint64_t total;
    const char* text;
};

TEST(ProgressLineTest, SaysDoneOfTotalAndTheWholePercentReached)
{
    const Shown cases[] = {
        {0, 0, "x: 0 pages"},
        {7, 0, "x: 7 pages"},
        {0, 3, "x: 0 of 3 pages (0%)"},
        {1, 3, "x: 1 of 3 pages (33%)"},
        {2, 3, "x: 2 of 3 pages (66%)"},
        {999, 1000, "x: 999 of 1000 pages (99%)"},
        {3, 3, "x: 3 of 3 pages (100%)"},
        {4, 3, "x: 4 of 3 pages (100%)"},
        {UINT64_MAX / 2, UINT64_MAX, "x: 9223372036854775807 of 18446744073709551615 pages (49%)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressLine::text("x: ", c.done, c.total, "pages"), c.text);
}

TEST(ProgressLineTest, ATotalSetLaterShowsInTheNextDrawing)
{
    std::ostringstream out;
    ManualClock clock;
    ProgressLine progress(out, "backup: ", true, 0, "pages", clock.now());
    progress.setTotal(40);
    clock.pass(ProgressLine::redrawInterval);
    progress.advanceTo(10);
    EXPECT_EQ(out.str(), std::string(erase) + "backup: 10 of 40 pages (25%)");
    progress.clear();
    EXPECT_EQ(out.str(), std::string(erase) + "backup: 10 of 40 pages (25%)" + erase);
}

}  // namespace
}  // namespace zorvane::notebin
