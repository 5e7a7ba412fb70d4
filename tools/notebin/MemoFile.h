#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace zorvane::notebin {

// The memo file (.MB) beside a Paradox table, read from the published layout
// of the format: 4 KB blocks, a memo either alone in a run of blocks or one
// of up to 64 small memos sharing a block in 16-byte pieces. pxlib 0.6.8
// cannot be used for it: it overruns its stack opening any memo file whose
// size is a whole number of blocks, which every complete memo file is.
class MemoFile {
public:
    // The memo file of `tablePath`: the same name with the extension .MB (or .mb).
    static std::string besideTable(const std::string& tablePath);

    // The file is opened when a memo first needs it.
    explicit MemoFile(std::string path) : path_(std::move(path)) {}

    // The text of a memo field from the bytes it has in its record: the
    // memo's first bytes (its leader) followed by a 10-byte reference into
    // the memo file. Throws ToolError when the reference leads nowhere sound.
    std::string read(std::string_view field);

private:
    std::string readBytes(std::uint64_t offset, std::size_t size);
    std::string readAlone(std::uint64_t block, std::uint32_t length);
    std::string readShared(std::uint64_t block, unsigned slot, std::uint32_t length);
    void open();

    std::string path_;
    std::ifstream file_;
    std::uint64_t size_ = 0;
};

}  // namespace zorvane::notebin
