#pragma once

#include "RecordCursor.h"

#include <string>
#include <vector>

namespace zorvane::test {

// Topics from the current record on, moving with Next until the cursor stops.
inline std::vector<std::string> topicsFromHere(RecordCursor& cursor)
{
    std::vector<std::string> topics;
    if (cursor.recordCount() == 0)
        return topics;
    while (true) {
        topics.push_back(cursor.text("Topic"));
        const auto before = cursor.recordNumber();
        cursor.Next();
        if (cursor.recordNumber() == before)
            return topics;
    }
}

}  // namespace zorvane::test
