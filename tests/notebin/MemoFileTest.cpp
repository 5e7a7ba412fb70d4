#include "MemoFile.h"
#include "ParadoxFixture.h"
#include "ParadoxTable.h"
#include "TempDir.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zorvane::notebin {
namespace {

using test::ParadoxFieldSpec;
using test::ParadoxFixture;
using Memos = std::vector<std::optional<std::string>>;

constexpr int memoLength = 40;  // a leader of 30 bytes

void patch(const std::string& path, std::size_t offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every byte value, so that nothing is read as text on the way.
std::string memo(std::size_t size, int seed)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13 + 1) % 256);
    return text;
}

// Blank, in the record, in shared blocks (more than fit one), alone in blocks.
Memos sampleMemos()
{
    Memos memos = {std::nullopt, memo(1, 1), memo(30, 2), memo(31, 3), memo(2048, 4), memo(2049, 5),
                   memo(4087, 6), memo(4088, 7), memo(70000, 8)};
    for (int i = 0; i < 70; ++i)
        memos.push_back(memo(static_cast<std::size_t>(17 + i * 29), 100 + i));
    memos.push_back(memo(16, 9));
    memos.push_back(memo(9000, 10));  // pxlib's own writer keeps its last shared block only when one follows
    return memos;
}

class MemoFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("NOTES.DB");

    ParadoxFixture fixture(const Memos& memos) const
    {
        ParadoxFixture table(path, {{"Topic", ParadoxFieldSpec::Alpha, 20}, {"Technote", ParadoxFieldSpec::Memo,
                                                                             memoLength}});
        for (const auto& m : memos)
            table.add({std::string("T"), m});
        return table;
    }

    // The memos as this reader reads them, a blank one as nullopt.
    Memos readMemos() const
    {
        ParadoxTable table(path);
        const auto& field = table.fields().at(1);
        MemoFile memos(MemoFile::besideTable(path));
        Memos texts;
        while (const auto record = table.next()) {
            auto text = memos.read(std::string_view(*record).substr(field.offset, field.length));
            texts.push_back(text.empty() ? std::nullopt : std::optional(text));
        }
        return texts;
    }

    std::string readError() const
    {
        return toolErrorText([&] { readMemos(); });
    }

    // pxlib can open these memo files; this reader must read them as it does.
    void expectPxlibAgrees(const Memos& memos) const
    {
        const auto byPxlib = test::readMemosWithPxlib(path, dir.file("NOTES.MB"));
        ASSERT_EQ(byPxlib.size(), memos.size());
        for (std::size_t i = 0; i < memos.size(); ++i)
            EXPECT_EQ(byPxlib[i].at(0), memos[i]) << "record " << i + 1;
        EXPECT_EQ(readMemos(), memos);
    }
};

TEST_F(MemoFileTest, ReadsMemosInTheRecordInSharedBlocksAndAlone)
{
    const auto memos = sampleMemos();
    fixture(memos).write();
    EXPECT_EQ(std::filesystem::file_size(dir.file("NOTES.MB")) % 4096, 0u);
    EXPECT_EQ(readMemos(), memos);
}

TEST_F(MemoFileTest, AgreesWithPxlibOnAMemoFilePxlibCanOpen)
{
    const auto memos = sampleMemos();
    fixture(memos).write(false);
    expectPxlibAgrees(memos);
}

TEST_F(MemoFileTest, ReadsTheMemoFilesPxlibWrites)
{
    const auto memos = sampleMemos();
    fixture(memos).writeWithPxlibMemos();
    expectPxlibAgrees(memos);
}

TEST_F(MemoFileTest, FindsTheMemoFileInEitherLetterCase)
{
    std::ofstream(dir.file("lower.mb")) << "x";
    EXPECT_EQ(MemoFile::besideTable(dir.file("lower.db")), dir.file("lower.mb"));
    EXPECT_EQ(MemoFile::besideTable(dir.file("none.DB")), dir.file("none.MB"));
}

TEST_F(MemoFileTest, ReportsADamagedMemoFileInsteadOfMisreadingIt)
{
    // One memo alone in block 1, then a shared block 3 holding the second in slot 63.
    const Memos memos = {memo(5000, 1), memo(100, 2)};
    const std::size_t shared = 3 * 4096;
    const std::size_t slot = shared + 12 + 63 * 5;
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* message;
    } cases[] = {
        {"cut short", [](auto& mb) { std::filesystem::resize_file(mb, 4096 + 3000); }, "leads past the end of"},
        {"block freed", [](auto& mb) { patch(mb, 4096, std::string(1, '\4')); }, "leads to a block of type 4"},
        {"length changed", [](auto& mb) { patch(mb, 4096 + 3, std::string("\x01\x01", 2)); }, "differs from the one"},
        {"slot emptied", [&](auto& mb) { patch(mb, slot, std::string(5, '\0')); }, "leads to an empty place"},
        {"slot runs out of its block", [&](auto& mb) { patch(mb, slot, "\xFF"); }, "runs past the end of its block"},
        {"not a memo file", [](auto& mb) { patch(mb, 0, "\x02"); }, "is not a Paradox memo file"},
        {"missing", [](auto& mb) { std::filesystem::remove(mb); }, "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture(memos).write();
        c.damage(dir.file("NOTES.MB"));
        EXPECT_NE(readError().find(c.message), std::string::npos) << readError();
    }
}

}  // namespace
}  // namespace zorvane::notebin
