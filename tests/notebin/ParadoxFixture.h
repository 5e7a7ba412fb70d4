#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorvane::test {

// A field of a Paradox fixture table: an alpha field of `length` characters,
// a memo field whose `length` counts its leader and 10-byte reference, or a
// short number (length 2) for a field that holds no text.
struct ParadoxFieldSpec {
    enum Type { Alpha, Memo, Short };
    std::string name;
    Type type;
    int length;
};

// A small Paradox table made by the test: the .DB through pxlib's writing
// functions, the memo file (.MB) beside it from the published layout, since
// pxlib 0.6.8 leaves the memos of its last shared block out of the files it
// writes. Values are bytes in the table's code page; nullopt is a blank.
class ParadoxFixture {
public:
    using Record = std::vector<std::optional<std::string>>;

    ParadoxFixture(std::string path, std::vector<ParadoxFieldSpec> fields, int codePage = 1252);

    // Category, Topic, DelphiVersion, TechnoteSource and the memo Technote.
    static std::vector<ParadoxFieldSpec> technoteFields(int memoLength = 40);

    void add(Record record) { records_.push_back(std::move(record)); }

    // With `wholeBlocks` false the memo file ends after its last memo rather
    // than at a block boundary: pxlib 0.6.8 can only open such a file.
    void write(bool wholeBlocks = true) const;

    // Writes table and memo file with pxlib's own functions alone.
    void writeWithPxlibMemos() const;

    std::string memoPath() const;

private:
    std::string path_;
    std::vector<ParadoxFieldSpec> fields_;
    int codePage_;
    std::vector<Record> records_;
};

// The memo fields of every record as pxlib reads them (nullopt for a blank),
// read in a child process so that a crash of pxlib fails only the test.
std::vector<std::vector<std::optional<std::string>>> readMemosWithPxlib(const std::string& path,
                                                                        const std::string& memoPath);

}  // namespace zorvane::test
