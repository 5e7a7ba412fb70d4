/*
 * Reads folders and files back for tests to compare, taking file bytes in binary mode so that
 * nothing is translated.
 */
#include "FileContents.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zorvane::test {

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace zorvane::test
