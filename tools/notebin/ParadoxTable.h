#pragma once

#include "ForkedReader.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::notebin {

// A field of a Paradox table, where it lies in a record.
struct ParadoxField {
    std::string name;
    int type = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// A Paradox table file (.DB) read through pxlib. pxlib runs in a child
// process, so a crash of the library on a damaged file is a ToolError here.
// Records come as their stored bytes: text in the table's code page, memo
// fields as their leader and reference into the memo file.
class ParadoxTable {
public:
    static constexpr int alphaType = 0x01;
    static constexpr int memoType = 0x0C;
    static constexpr int formattedMemoType = 0x0E;

    // pxlib loops for ever on some damaged headers; this long without a
    // record from it is taken as such a loop.
    static constexpr std::chrono::milliseconds silenceLimit{30'000};

    // Throws ToolError naming the file when it is not a readable Paradox table.
    explicit ParadoxTable(std::string path, std::chrono::milliseconds silence = silenceLimit);

    const std::string& path() const { return path_; }
    int codePage() const { return codePage_; }
    const std::vector<ParadoxField>& fields() const { return fields_; }
    std::size_t recordCount() const { return recordCount_; }

    // The next record's bytes; nullopt after the last one.
    std::optional<std::string> next();

private:
    [[noreturn]] void fail(const std::string& what);
    void finish();
    [[noreturn]] void readerFailed();
    std::uint32_t readNumber();
    std::string readBytes(std::size_t size);
    void readHeader();

    std::string path_;
    ForkedReader reader_;
    int codePage_ = 0;
    std::vector<ParadoxField> fields_;
    std::size_t recordSize_ = 0;
    std::size_t recordCount_ = 0;
    std::size_t recordsRead_ = 0;
};

}  // namespace zorvane::notebin
