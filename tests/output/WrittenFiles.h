#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

// The names a folder holds, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// A file's bytes; empty when it cannot be read.
std::string contentOf(const std::string& path);

// The message of the OutputError writeExtractFile throws, or empty when the
// file was written.
std::string extractMessage(const std::string& path, const QByteArray& bytes);

}  // namespace zorvane::test
