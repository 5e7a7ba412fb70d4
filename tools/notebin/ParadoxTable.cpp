#include "ParadoxTable.h"

#include "ToolError.h"

extern "C" {
#include <paradox.h>
}

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>

namespace zorvane::notebin {
namespace {

constexpr std::string_view sqliteHeader = "SQLite format 3";
constexpr std::size_t blockUnit = 0x400;  // the header gives block sizes in KB
constexpr std::size_t keptMessages = 3;

// What runs in the child: pxlib's reading, sent to the parent as numbers
// (4 bytes, little-endian) and bytes.
class TableDump {
public:
    TableDump(const std::string& path, int output) : path_(path), output_(output) {}

    void run()
    {
        // Never freed: the process ends after this, and freeing a table pxlib
        // half opened could crash it and hide the real message.
        pxdoc_t* doc = PX_new3(collect, nullptr, nullptr, nullptr, this);
        if (!doc || PX_open_file(doc, path_.c_str()) < 0)
            throw ToolError("not a Paradox table" + libraryMessages());
        const pxhead_t& head = *doc->px_head;
        checkIsTable(head);
        writeHeader(head);
        std::string record(static_cast<std::size_t>(head.px_recordsize), '\0');
        for (int number = 0; number < head.px_numrecords; ++number) {
            if (!PX_get_record(doc, number, record.data()))
                throw ToolError("record " + std::to_string(number + 1) + " cannot be read" + libraryMessages());
            write(record);
        }
        flush();
    }

private:
    static void collect(pxdoc_t*, int, const char* message, void* self)
    {
        auto& messages = static_cast<TableDump*>(self)->messages_;
        messages.emplace_back(message);
        if (messages.size() > keptMessages)
            messages.pop_front();
    }

    std::string libraryMessages() const
    {
        std::string text;
        for (const auto& message : messages_)
            text += (text.empty() ? " (pxlib: " : "; ") + message;
        return text.empty() ? text : text + ")";
    }

    void checkIsTable(const pxhead_t& head) const
    {
        if (head.px_filetype != pxfFileTypIndexDB && head.px_filetype != pxfFileTypNonIndexDB)
            throw ToolError("a Paradox index or other Paradox file, not a table");
        const auto blocks = static_cast<std::uintmax_t>(head.px_fileblocks) * head.px_maxtablesize * blockUnit;
        if (std::filesystem::file_size(path_) < static_cast<std::uintmax_t>(head.px_headersize) + blocks)
            throw ToolError("the file is shorter than its header says; it is damaged or cut short");
    }

    void writeHeader(const pxhead_t& head)
    {
        writeNumber(static_cast<std::uint32_t>(head.px_doscodepage));
        writeNumber(static_cast<std::uint32_t>(head.px_numfields));
        for (int i = 0; i < head.px_numfields; ++i) {
            const auto& field = head.px_fields[i];
            const std::string name = field.px_fname ? field.px_fname : "";
            writeNumber(static_cast<std::uint32_t>(static_cast<unsigned char>(field.px_ftype)));
            writeNumber(static_cast<std::uint32_t>(field.px_flen));
            writeNumber(static_cast<std::uint32_t>(name.size()));
            write(name);
        }
        writeNumber(static_cast<std::uint32_t>(head.px_recordsize));
        writeNumber(static_cast<std::uint32_t>(head.px_numrecords));
    }

    void writeNumber(std::uint32_t number)
    {
        for (int shift = 0; shift < 32; shift += 8)
            buffer_ += static_cast<char>((number >> shift) & 0xFF);
    }

    void write(const std::string& bytes)
    {
        buffer_ += bytes;
        if (buffer_.size() >= 1 << 16)
            flush();
    }

    void flush()
    {
        std::size_t at = 0;
        while (at < buffer_.size()) {
            const auto written = ::write(output_, buffer_.data() + at, buffer_.size() - at);
            if (written <= 0 && errno != EINTR)
                throw ToolError("cannot hand the table over");
            at += written > 0 ? static_cast<std::size_t>(written) : 0;
        }
        buffer_.clear();
    }

    const std::string& path_;
    int output_;
    std::string buffer_;
    std::deque<std::string> messages_;
};

void refuseSqlite(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ToolError(path + ": cannot be opened");
    std::string start(sqliteHeader.size(), '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (start == sqliteHeader)
        throw ToolError(path + ": an SQLite database, not a Paradox table");
}

}  // namespace

ParadoxTable::ParadoxTable(std::string path, std::chrono::milliseconds silence)
    : path_((refuseSqlite(path), std::move(path)))
    , reader_("pxlib", [this](int output) { TableDump(path_, output).run(); }, silence)
{
    readHeader();
}

std::optional<std::string> ParadoxTable::next()
{
    if (recordsRead_ == recordCount_) {
        finish();
        return std::nullopt;
    }
    auto record = readBytes(recordSize_);
    ++recordsRead_;
    return record;
}

void ParadoxTable::fail(const std::string& what)
{
    throw ToolError(path_ + ": " + what);
}

std::uint32_t ParadoxTable::readNumber()
{
    const auto bytes = readBytes(4);
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return number;
}

std::string ParadoxTable::readBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    bool complete = false;
    try {
        complete = reader_.read(bytes.data(), size);
    } catch (const ToolError& e) {
        fail(std::string(e.what()) + "; the table may be damaged");
    }
    if (!complete)
        readerFailed();
    return bytes;
}

void ParadoxTable::finish()
{
    try {
        reader_.finish();
    } catch (const ToolError& e) {
        fail(e.what());
    }
}

void ParadoxTable::readerFailed()
{
    finish();
    fail("pxlib ended before handing over the whole table");
}

void ParadoxTable::readHeader()
{
    codePage_ = static_cast<int>(readNumber());
    const auto count = readNumber();
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ParadoxField field;
        field.type = static_cast<int>(readNumber());
        field.length = readNumber();
        field.name = readBytes(readNumber());
        field.offset = offset;
        offset += field.length;
        fields_.push_back(std::move(field));
    }
    recordSize_ = readNumber();
    recordCount_ = readNumber();
    if (fields_.empty() || offset != recordSize_)
        fail("not a Paradox table: its fields do not add up to its records");
}

}  // namespace zorvane::notebin
