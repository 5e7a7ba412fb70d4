#pragma once

#include <string>

namespace zorvane {

// Numbers as a JSON array, for json_each() to hand back to SQL as rows.
template <class Numbers>
std::string jsonArray(const Numbers& numbers)
{
    std::string json = "[";
    for (auto number : numbers) {
        if (json.size() > 1)
            json += ',';
        json += std::to_string(number);
    }
    return json + "]";
}

}  // namespace zorvane
