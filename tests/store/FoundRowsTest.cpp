/*
 * Checks the row id set that FoundRows::make builds against a plain binary search of the same ids,
 * from dense runs to the ends of the 64-bit range, and then with ids given out of order.
 */
#include "FoundRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <limits>
#include <vector>

namespace zorvane::test {
namespace {

using Rowids = std::vector<std::int64_t>;

constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
constexpr auto highest = std::numeric_limits<std::int64_t>::max();

// The last id is from + 2 * (count - 1), which must fit in 64 bits: from highest - 9999, 5000 ids
// end at highest - 1.
Rowids everyOther(std::int64_t from, int count)
{
    Rowids rowids;
    for (int i = 0; i < count; ++i)
        rowids.push_back(from + 2 * i);
    return rowids;
}

// Close-packed sets and scattered ones alike hold exactly their rows: none
// beside them, before the first or past the last, whatever the row ids.
TEST(FoundRowsTest, HoldsExactlyItsRows)
{
    // Keep each list ascending: the expected answers come from std::binary_search, which needs
    // sorted input.
    const Rowids cases[] = {
        {},
        {7},
        everyOther(1, 5000),
        everyOther(-4000, 5000),
        everyOther(highest - 9999, 5000),
        everyOther(lowest, 5000),
        {lowest, -1, 0, 1, highest},
        {3, 1000000, 2000000},
    };
    for (const auto& rowids : cases) {
        SCOPED_TRACE(::testing::PrintToString(rowids.size()) + " rows from " +
                     (rowids.empty() ? std::string("none") : std::to_string(rowids.front())));
        const auto set = FoundRows::make(rowids);
        EXPECT_EQ(set->size(), rowids.size());
        const auto member = [&](std::int64_t rowid) { return std::binary_search(rowids.begin(), rowids.end(), rowid); };
        for (const auto rowid : rowids) {
            EXPECT_TRUE(set->contains(rowid)) << rowid;
            // Stepping below lowest would overflow a signed integer, hence the test before the
            // subtraction. A neighbour may itself be in the set, as 0 is beside -1, and is then
            // not expected to be absent.
            if (rowid != lowest && !member(rowid - 1)) {
                EXPECT_FALSE(set->contains(rowid - 1)) << rowid - 1;
            }
            if (rowid != highest && !member(rowid + 1)) {
                EXPECT_FALSE(set->contains(rowid + 1)) << rowid + 1;
            }
        }
        // These probes are the only lookups the empty set gets, since the loop above has no rows
        // to visit.
        for (const auto outside : {lowest, lowest + 1, std::int64_t{-1}, std::int64_t{0}, highest - 1, highest}) {
            if (!member(outside)) {
                EXPECT_FALSE(set->contains(outside)) << outside;
            }
        }
    }
}

TEST(FoundRowsTest, RowsGivenOutOfOrderAreFoundAsWell)
{
    const auto set = FoundRows::make({9, 3, 5, 1, 7});
    // The ids are the odd numbers 1 to 9, so parity gives the answer, and 0 and 10 test just
    // outside both ends.
    for (std::int64_t rowid = 0; rowid <= 10; ++rowid)
        EXPECT_EQ(set->contains(rowid), rowid % 2 == 1) << rowid;
}

}  // namespace
}  // namespace zorvane::test
