#pragma once

#include "LikePattern.h"
#include "MappedAllocator.h"
#include "Statement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// The topics of many technotes kept in memory as LIKE reads them, so that
// `Topic LIKE '%' || text || '%'` runs at memory speed without SQLite: one
// buffer of topics in ASCII lower case, each ended by a NUL, the row ids
// beside. Plain topics are judged by bytes, searched over the whole buffer at
// once; the few others by SQLite's own reading of characters.
class TopicColumn {
public:
    // A row whose topic LIKE reads as `topic` (it stops at a NUL).
    void append(std::int64_t rowid, std::string_view topic);
    // The row whose topic is column `topicColumn` of the statement's current
    // row, left out when LIKE never matches its value: NULL, and a BLOB when
    // this SQLite's LIKE matches no BLOB. Rows whose Topic <> '' is not true
    // never match the search either: select without them.
    void append(std::int64_t rowid, const Statement& row, int topicColumn);
    // Puts the rows in row id order, as scans list them, and gives back the room appending kept spare.
    void finish();

    std::size_t size() const { return ends_.size(); }
    std::size_t memoryBytes() const;

    // The row ids of the rows LIKE matches, in the order of the rows: what a
    // caller lists or counts, where a bitmap of rows would still need
    // translating. The pattern must be usable: only SQLite can answer for the
    // others.
    std::vector<std::int64_t> scan(const LikePattern& pattern) const;
    // No more rows than this can match the pattern: each plain one holds
    // every two bytes of the text's runs, as often as the topics hold them.
    std::size_t matchesAtMost(const LikePattern& pattern) const;

private:
    using Row = std::uint32_t;
    static constexpr std::size_t byteValues = 256;

    std::size_t start(Row row) const { return row == 0 ? 0 : ends_[row - 1] + 1; }
    std::string_view topic(Row row) const;
    std::int64_t rowid(Row row) const
    {
        return narrowRowids_.empty() ? rowids_[row] : lowestRowid_ + narrowRowids_[row];
    }
    // Once in order: row ids within 2^32 of the lowest (as good as all tables) kept in half the room.
    void narrowRowids();
    Row rowHolding(std::size_t offset, Row from) const;
    // Rows [first, last).
    struct Rows {
        Row first;
        Row last;
    };
    std::vector<Row> plainMatches(const LikePattern& pattern) const;
    std::vector<Row> plainMatches(const LikePattern& pattern, Rows range) const;
    // What the search over the buffer stops at: `first` at a place and
    // `second` from `near` to `far` bytes after it; for a run of the text,
    // the whole run from the place.
    struct Probe {
        char first;
        char second;
        std::ptrdiff_t near;
        std::ptrdiff_t far;
        std::string_view run;  // empty for two bytes with characters between them
        double logChance;      // of a place passing
        std::size_t segment;   // of the text, which holds the run or the two bytes
        bool wholeSegment;     // the run is the whole segment: where it passes, the segment is

        // What must hold besides `first` and `second` at their places.
        bool restPasses(const char* place) const;

        bool passes(const char* place, const char* end) const;
        // The first place in [from, end) that passes; null when none does.
        const char* find(const char* from, const char* end) const;
    };
    // A topic already cut at its NUL and lowered, its bytes not counted.
    void appendRow(std::int64_t rowid, std::string_view topic, bool notPlain);
    void count(std::string_view loweredTopic);
    static std::size_t pairIndex(unsigned char first, unsigned char second);
    double logChance(char byte) const;
    double logChance(std::string_view run) const;
    Probe runProbe(std::string_view run, std::size_t segment, bool wholeSegment) const;
    std::optional<Probe> rarestProbe(const LikePattern& pattern) const;
    std::vector<Row> plainMatchesOfRuns(const LikePattern& pattern, Rows range) const;
    std::vector<Row> plainMatchesFound(const LikePattern& pattern, const Probe& probe, Rows range) const;
    // Whether a plain row matches, where the probe stopped at `hit` in it.
    bool matchesPlainFound(const LikePattern& pattern, const Probe& probe, Row row, const char* hit) const;
    std::vector<Row> otherMatches(const LikePattern& pattern) const;

    template <class T>
    using Buffer = std::vector<T, MappedAllocator<T>>;

    // Each topic in ASCII lower case, then a NUL.
    std::basic_string<char, std::char_traits<char>, MappedAllocator<char>> bytes_;
    Buffer<std::uint32_t> ends_;  // where each topic's NUL is
    Buffer<std::int64_t> rowids_;
    std::int64_t lowestRowid_ = 0;
    Buffer<std::uint32_t> narrowRowids_;  // past the lowest, instead of rowids_
    std::vector<bool> notPlain_;
    std::vector<Row> notPlainRows_;  // the same rows, listed
    // How often each byte, and each byte after another, occurs in the topics:
    // which run of a text is rarest, and the quickest to search for.
    std::array<std::uint64_t, byteValues> byteCounts_{};
    std::vector<std::uint32_t> pairCounts_ = std::vector<std::uint32_t>(byteValues * byteValues);
};

}  // namespace zorvane
