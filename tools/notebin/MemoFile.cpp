#include "MemoFile.h"

#include "ToolError.h"

#include <filesystem>

namespace zorvane::notebin {
namespace {

constexpr std::size_t referenceSize = 10;
constexpr std::uint64_t blockSize = 4096;
constexpr std::uint64_t pieceSize = 16;
constexpr unsigned aloneSlot = 0xFF;
constexpr unsigned sharedSlots = 64;

enum BlockType : unsigned char { headerBlock = 0, aloneBlock = 2, sharedBlock = 3, freeBlock = 4 };

// A memo alone in its blocks: type, block count (2 bytes), length (4), modification number (2).
constexpr std::size_t aloneHeaderSize = 9;
constexpr std::size_t aloneLengthAt = 3;
// A shared block: 12 bytes of header, then 64 slots of 5 bytes: where the memo
// starts and how many pieces it takes, its modification number (2 bytes) and
// the bytes it uses of its last piece.
constexpr std::size_t slotTableAt = 12;
constexpr std::size_t slotSize = 5;

std::uint32_t littleEndian(std::string_view bytes)
{
    std::uint32_t number = 0;
    for (auto i = bytes.size(); i > 0; --i)
        number = (number << 8) | static_cast<unsigned char>(bytes[i - 1]);
    return number;
}

bool allZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

}  // namespace

std::string MemoFile::besideTable(const std::string& tablePath)
{
    const std::filesystem::path table(tablePath);
    for (const char* extension : {".MB", ".mb", ".Mb", ".mB"}) {
        auto memo = table;
        memo.replace_extension(extension);
        if (std::filesystem::exists(memo))
            return memo.string();
    }
    return std::filesystem::path(table).replace_extension(".MB").string();
}

std::string MemoFile::read(std::string_view field)
{
    if (field.size() < referenceSize)
        throw ToolError("the memo field is too short to hold a reference");
    const auto leader = field.substr(0, field.size() - referenceSize);
    const auto reference = field.substr(leader.size());
    const auto location = littleEndian(reference.substr(0, 4));
    const auto length = littleEndian(reference.substr(4, 4));
    if (length == 0 && allZero(reference))
        return {};
    if (length <= leader.size())
        return std::string(leader.substr(0, length));
    const std::uint64_t block = location & ~0xFFu;
    const unsigned slot = location & 0xFFu;
    if (slot == aloneSlot)
        return readAlone(block, length);
    return readShared(block, slot, length);
}

std::string MemoFile::readAlone(std::uint64_t block, std::uint32_t length)
{
    const auto header = readBytes(block, aloneHeaderSize);
    if (static_cast<unsigned char>(header[0]) != aloneBlock)
        throw ToolError("the memo's reference leads to a block of type " +
                        std::to_string(static_cast<unsigned char>(header[0])) + " in " + path_ +
                        ", not to a memo");
    if (littleEndian(std::string_view(header).substr(aloneLengthAt, 4)) != length)
        throw ToolError("the memo's length in " + path_ + " differs from the one in the table");
    return readBytes(block + aloneHeaderSize, length);
}

std::string MemoFile::readShared(std::uint64_t block, unsigned slot, std::uint32_t length)
{
    const auto type = static_cast<unsigned char>(readBytes(block, 1)[0]);
    if (type != sharedBlock || slot >= sharedSlots)
        throw ToolError("the memo's reference leads to a block of type " + std::to_string(type) + " in " + path_ +
                        ", not to a memo");
    const auto entry = readBytes(block + slotTableAt + slot * slotSize, slotSize);
    const auto start = static_cast<unsigned char>(entry[0]);
    const auto pieces = static_cast<unsigned char>(entry[1]);
    const auto lastPiece = static_cast<unsigned char>(entry[4]);
    if (start == 0 || pieces == 0)
        throw ToolError("the memo's reference leads to an empty place in " + path_);
    if ((pieces - 1u) * pieceSize + lastPiece != length)
        throw ToolError("the memo's length in " + path_ + " differs from the one in the table");
    if (start * pieceSize + length > blockSize)
        throw ToolError("a memo in " + path_ + " runs past the end of its block");
    return readBytes(block + start * pieceSize, length);
}

std::string MemoFile::readBytes(std::uint64_t offset, std::size_t size)
{
    open();
    if (offset > size_ || size > size_ - offset)
        throw ToolError("the memo's reference leads past the end of " + path_ + "; the file is damaged or cut short");
    std::string bytes(size, '\0');
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!file_)
        throw ToolError(path_ + " cannot be read");
    return bytes;
}

void MemoFile::open()
{
    if (file_.is_open())
        return;
    std::error_code error;
    size_ = std::filesystem::file_size(path_, error);
    if (error)
        throw ToolError("the memo file " + path_ + " is missing or cannot be read");
    file_.open(path_, std::ios::binary);
    if (!file_)
        throw ToolError("the memo file " + path_ + " cannot be opened");
    if (size_ == 0 || readBytes(0, 1)[0] != headerBlock)
        throw ToolError(path_ + " is not a Paradox memo file");
}

}  // namespace zorvane::notebin
