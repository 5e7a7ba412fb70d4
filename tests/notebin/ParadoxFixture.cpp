#include "ParadoxFixture.h"

#include "ForkedReader.h"

extern "C" {
#include <paradox.h>
}

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace zorvane::test {
namespace {

constexpr std::size_t blockSize = 4096;
constexpr std::size_t pieceSize = 16;
constexpr std::size_t referenceSize = 10;
constexpr std::size_t firstPiece = 0x150 / pieceSize;  // after the 12-byte header and 64 slots
constexpr std::size_t piecesPerBlock = blockSize / pieceSize;
constexpr int lastSlot = 63;
constexpr std::size_t sharedLimit = 2048;  // longer memos get blocks of their own
constexpr std::size_t aloneHeader = 9;

void putNumber(std::string& bytes, std::size_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Builds a memo file from the published layout: a header block, memos over
// 2 KB in blocks of their own, shorter ones in shared blocks of 16-byte pieces.
class MemoFileBuilder {
public:
    MemoFileBuilder() : file_(blockSize, '\0')
    {
        putNumber(file_, 1, 1, 2);        // the header is one block
        putNumber(file_, 0x0B, 0x1000, 2);  // block size
        putNumber(file_, 0x0D, 0x1000, 2);  // shared block size
        file_[0x10] = static_cast<char>(pieceSize);
        putNumber(file_, 0x11, 64, 2);      // memos a shared block holds
        putNumber(file_, 0x13, sharedLimit, 2);
    }

    // The 10 bytes a record holds after the memo's leader.
    std::string reference(const std::string& memo, std::size_t leader)
    {
        std::string bytes(referenceSize, '\0');
        putNumber(bytes, 4, memo.size(), 4);
        if (memo.size() <= leader)
            return bytes;
        ++modification_;
        const auto location = memo.size() > sharedLimit ? addAlone(memo) : addShared(memo);
        putNumber(bytes, 0, location, 4);
        putNumber(bytes, 8, modification_, 2);
        return bytes;
    }

    std::string bytes(bool wholeBlocks) const { return wholeBlocks ? file_ : file_.substr(0, used_); }

private:
    std::uint64_t addAlone(const std::string& memo)
    {
        const auto at = file_.size();
        const auto blocks = (memo.size() + aloneHeader + blockSize - 1) / blockSize;
        file_.resize(at + blocks * blockSize, '\0');
        file_[at] = 2;
        putNumber(file_, at + 1, blocks, 2);
        putNumber(file_, at + 3, memo.size(), 4);
        putNumber(file_, at + 7, modification_, 2);
        file_.replace(at + aloneHeader, memo.size(), memo);
        used_ = at + aloneHeader + memo.size();
        return at | 0xFF;
    }

    std::uint64_t addShared(const std::string& memo)
    {
        const auto pieces = (memo.size() + pieceSize - 1) / pieceSize;
        if (shared_ == 0 || slot_ < 0 || nextPiece_ + pieces > piecesPerBlock) {
            shared_ = file_.size();
            file_.resize(shared_ + blockSize, '\0');
            file_[shared_] = 3;
            putNumber(file_, shared_ + 1, 1, 2);
            slot_ = lastSlot;
            nextPiece_ = firstPiece;
        }
        const auto entry = shared_ + 12 + static_cast<std::size_t>(slot_) * 5;
        file_[entry] = static_cast<char>(nextPiece_);
        file_[entry + 1] = static_cast<char>(pieces);
        putNumber(file_, entry + 2, modification_, 2);
        file_[entry + 4] = static_cast<char>(memo.size() - (pieces - 1) * pieceSize);
        file_.replace(shared_ + nextPiece_ * pieceSize, memo.size(), memo);
        used_ = std::max(used_, shared_ + nextPiece_ * pieceSize + memo.size());
        nextPiece_ += pieces;
        return shared_ | static_cast<std::uint64_t>(slot_--);
    }

    std::string file_;
    std::size_t used_ = blockSize;
    std::size_t shared_ = 0;
    int slot_ = -1;
    std::size_t nextPiece_ = 0;
    std::uint64_t modification_ = 0;
};

void quiet(pxdoc_t*, int, const char*, void*) {}

char pxlibType(ParadoxFieldSpec::Type type)
{
    switch (type) {
    case ParadoxFieldSpec::Memo:
        return pxfMemoBLOb;
    case ParadoxFieldSpec::Short:
        return pxfShort;
    default:
        return pxfAlpha;
    }
}

using Document = std::unique_ptr<pxdoc_t, void (*)(pxdoc_t*)>;

// pxlib frees the field list with the table, so it must come from malloc.
Document createTable(const std::string& path, const std::vector<ParadoxFieldSpec>& specs, int codePage)
{
    Document doc(PX_new2(quiet, nullptr, nullptr, nullptr), PX_delete);
    auto* fields = static_cast<pxfield_t*>(std::calloc(specs.size(), sizeof(pxfield_t)));
    for (std::size_t i = 0; i < specs.size(); ++i) {
        fields[i].px_fname = strdup(specs[i].name.c_str());
        fields[i].px_ftype = pxlibType(specs[i].type);
        fields[i].px_flen = specs[i].length;
    }
    if (PX_create_file(doc.get(), fields, static_cast<int>(specs.size()), path.c_str(), pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("pxlib cannot create " + path);
    doc->px_head->px_doscodepage = codePage;
    PX_set_parameter(doc.get(), "tablename", "Notebin");  // writes the header with the code page
    return doc;
}

}  // namespace

ParadoxFixture::ParadoxFixture(std::string path, std::vector<ParadoxFieldSpec> fields, int codePage)
    : path_(std::move(path))
    , fields_(std::move(fields))
    , codePage_(codePage)
{
}

std::vector<ParadoxFieldSpec> ParadoxFixture::technoteFields(int memoLength)
{
    return {{"Category", ParadoxFieldSpec::Alpha, 40},
            {"Topic", ParadoxFieldSpec::Alpha, 128},
            {"DelphiVersion", ParadoxFieldSpec::Alpha, 16},
            {"TechnoteSource", ParadoxFieldSpec::Alpha, 64},
            {"Technote", ParadoxFieldSpec::Memo, memoLength}};
}

std::string ParadoxFixture::memoPath() const
{
    return std::filesystem::path(path_).replace_extension(".MB").string();
}

void ParadoxFixture::write(bool wholeBlocks) const
{
    const auto doc = createTable(path_, fields_, codePage_);
    MemoFileBuilder memos;
    for (const auto& record : records_) {
        std::string bytes;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const auto length = static_cast<std::size_t>(fields_[i].length);
            std::string field(length, '\0');
            const auto& value = record.at(i);
            if (value && fields_[i].type == ParadoxFieldSpec::Memo) {
                const auto leader = length - referenceSize;
                field.replace(0, std::min(leader, value->size()), value->substr(0, leader));
                field.replace(leader, referenceSize, memos.reference(*value, leader));
            } else if (value) {
                field.replace(0, std::min(length, value->size()), value->substr(0, length));
            }
            bytes += field;
        }
        if (PX_put_record(doc.get(), bytes.data()) < 0)
            throw std::runtime_error("pxlib cannot write a record of " + path_);
    }
    std::ofstream(memoPath(), std::ios::binary) << memos.bytes(wholeBlocks);
}

void ParadoxFixture::writeWithPxlibMemos() const
{
    const auto doc = createTable(path_, fields_, codePage_);
    if (PX_set_blob_file(doc.get(), memoPath().c_str()) < 0)
        throw std::runtime_error("pxlib cannot create " + memoPath());
    for (const auto& record : records_) {
        std::vector<pxval_t*> values(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            MAKE_PXVAL(doc.get(), values[i]);
            values[i]->type = pxlibType(fields_[i].type);
            values[i]->isnull = !record.at(i);
            if (record[i]) {
                values[i]->value.str.val = const_cast<char*>(record[i]->c_str());
                values[i]->value.str.len = static_cast<int>(record[i]->size());
            }
        }
        const bool written = PX_insert_record(doc.get(), values.data()) >= 0;
        for (auto* value : values)
            FREE_PXVAL(doc.get(), value);
        if (!written)
            throw std::runtime_error("pxlib cannot insert a record into " + path_);
    }
}

std::vector<std::vector<std::optional<std::string>>> readMemosWithPxlib(const std::string& path,
                                                                        const std::string& memoPath)
{
    // Sent as numbers of 4 bytes: records, then per record its memo count and
    // per memo a length, or 0xFFFFFFFF for a blank, then the bytes.
    constexpr std::uint32_t blank = 0xFFFFFFFF;
    notebin::ForkedReader reader("pxlib", [&](int output) {
        Document doc(PX_new2(quiet, nullptr, nullptr, nullptr), PX_delete);
        if (PX_open_file(doc.get(), path.c_str()) < 0 || PX_set_blob_file(doc.get(), memoPath.c_str()) < 0)
            throw std::runtime_error("pxlib cannot open " + path);
        std::string out;
        const auto number = [&](std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); };
        const auto fields = PX_get_num_fields(doc.get());
        number(static_cast<std::uint32_t>(PX_get_num_records(doc.get())));
        for (int r = 0; r < PX_get_num_records(doc.get()); ++r) {
            pxval_t** values = PX_retrieve_record(doc.get(), r);
            if (!values)
                throw std::runtime_error("pxlib cannot read record " + std::to_string(r + 1));
            std::vector<pxval_t*> memos;
            for (int f = 0; f < fields; ++f) {
                if (values[f]->type == pxfMemoBLOb)
                    memos.push_back(values[f]);
            }
            number(static_cast<std::uint32_t>(memos.size()));
            for (const auto* memo : memos) {
                number(memo->isnull ? blank : static_cast<std::uint32_t>(memo->value.str.len));
                if (!memo->isnull)
                    out.append(memo->value.str.val, static_cast<std::size_t>(memo->value.str.len));
            }
        }
        if (::write(output, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            throw std::runtime_error("cannot hand the memos over");
    });
    const auto readOrFail = [&](char* buffer, std::size_t size) {
        if (reader.read(buffer, size))
            return;
        reader.finish();
        throw std::runtime_error("pxlib's output ended early");
    };
    const auto number = [&] {
        std::uint32_t value = 0;
        readOrFail(reinterpret_cast<char*>(&value), 4);
        return value;
    };
    std::vector<std::vector<std::optional<std::string>>> records(number());
    for (auto& memos : records) {
        memos.resize(number());
        for (auto& memo : memos) {
            const auto length = number();
            if (length == blank)
                continue;
            memo.emplace(length, '\0');
            readOrFail(memo->data(), length);
        }
    }
    reader.finish();
    return records;
}

}  // namespace zorvane::test
