#include "WrittenFiles.h"

#include "ExtractFile.h"
#include "OutputError.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zorvane::test {

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string extractMessage(const std::string& path, const QByteArray& bytes)
{
    try {
        writeExtractFile(QString::fromStdString(path), bytes);
        return {};
    } catch (const OutputError& e) {
        return e.what();
    }
}

}  // namespace zorvane::test
