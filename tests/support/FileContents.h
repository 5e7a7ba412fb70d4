#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

// The names a folder holds, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// A file's bytes; empty when it cannot be read.
std::string contentOf(const std::string& path);

}  // namespace zorvane::test
