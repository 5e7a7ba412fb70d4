#include "TopicColumn.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <numeric>
#include <span>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvane {
namespace {

constexpr char topicEnd = '\0';

bool likeMatchesBlobs()
{
    static const bool matches = !sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS");
    return matches;
}

constexpr char anyOneByte = '_';  // in a plain segment
// Fewer rows than this are scanned at once: a second thread would cost more than it saves.
constexpr std::uint32_t rowsWorthASecondThread = 100000;
// The most bytes a character takes in well-formed UTF-8.
constexpr std::ptrdiff_t widestCharacter = 4;
// Two bytes of a probe further apart than this leave too many places to try.
constexpr std::ptrdiff_t farthestPair = 16;

#if defined(__SSE2__)
__m128i sixteenBytes(const char* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
#endif

void requireUsable(const LikePattern& pattern)
{
    if (!pattern.usable())
        throw std::invalid_argument("LIKE or GLOB pattern too complex");
}

}  // namespace

void TopicColumn::append(std::int64_t rowid, std::string_view topic)
{
    topic = topic.substr(0, topic.find(topicEnd));
    const auto at = bytes_.size();
    appendRow(rowid, topic, !LikePattern::plain(topic));
    const auto lowered = std::span<char>(bytes_).subspan(at, topic.size());
    LikePattern::lowerAscii(lowered);
    count({lowered.data(), lowered.size()});
}

void TopicColumn::appendRow(std::int64_t rowid, std::string_view topic, bool notPlain)
{
    const auto row = size();
    // Offsets and rows are 32 bits wide: half the room of 64 for every topic.
    if (bytes_.size() + topic.size() + 1 > std::numeric_limits<std::uint32_t>::max() ||
        row >= std::numeric_limits<Row>::max())
        throw std::length_error("too many topics to keep in memory");
    bytes_.append(topic);
    bytes_ += topicEnd;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size() - 1));
    rowids_.push_back(rowid);
    notPlain_.push_back(notPlain);
    if (notPlain)
        notPlainRows_.push_back(static_cast<Row>(row));
}

std::size_t TopicColumn::pairIndex(unsigned char first, unsigned char second) { return first * byteValues + second; }

void TopicColumn::count(std::string_view loweredTopic)
{
    for (std::size_t at = 0; at < loweredTopic.size(); ++at) {
        const auto byte = static_cast<unsigned char>(loweredTopic[at]);
        ++byteCounts_[byte];
        if (at + 1 < loweredTopic.size())
            ++pairCounts_[pairIndex(byte, static_cast<unsigned char>(loweredTopic[at + 1]))];
    }
}

double TopicColumn::logChance(char byte) const
{
    const auto total = static_cast<double>(bytes_.size()) + 1;
    return std::log((static_cast<double>(byteCounts_[static_cast<unsigned char>(byte)]) + 1) / total);
}

// The first byte's chance, then each next byte's chance after the one before it.
double TopicColumn::logChance(std::string_view run) const
{
    double chance = logChance(run.front());
    for (std::size_t at = 0; at + 1 < run.size(); ++at) {
        const auto byte = static_cast<unsigned char>(run[at]);
        const auto pairs = pairCounts_[pairIndex(byte, static_cast<unsigned char>(run[at + 1]))];
        chance += std::log((static_cast<double>(pairs) + 1) / (static_cast<double>(byteCounts_[byte]) + 1));
    }
    return chance;
}

void TopicColumn::append(std::int64_t rowid, const Statement& row, int topicColumn)
{
    // The type before asking for text, which converts the value.
    if (row.isBlob(topicColumn) && !likeMatchesBlobs())
        return;
    // A value without text (NULL) is never matched.
    if (const auto text = row.textView(topicColumn))
        append(rowid, *text);
}

void TopicColumn::finish()
{
    if (!std::is_sorted(rowids_.begin(), rowids_.end())) {
        Buffer<Row> order(size());
        std::iota(order.begin(), order.end(), Row{0});
        std::sort(order.begin(), order.end(), [this](Row a, Row b) { return rowids_[a] < rowids_[b]; });
        TopicColumn sorted;
        sorted.bytes_.reserve(bytes_.size());
        sorted.ends_.reserve(size());
        sorted.rowids_.reserve(size());
        for (const auto row : order)
            sorted.appendRow(rowids_[row], topic(row), notPlain_[row]);
        sorted.byteCounts_ = byteCounts_;
        sorted.pairCounts_ = std::move(pairCounts_);
        *this = std::move(sorted);
    }
    narrowRowids();
    bytes_.shrink_to_fit();
    ends_.shrink_to_fit();
    rowids_.shrink_to_fit();
    notPlain_.shrink_to_fit();
    notPlainRows_.shrink_to_fit();
}

void TopicColumn::narrowRowids()
{
    if (rowids_.empty() ||
        static_cast<std::uint64_t>(rowids_.back()) - static_cast<std::uint64_t>(rowids_.front()) >
            std::numeric_limits<std::uint32_t>::max())
        return;
    lowestRowid_ = rowids_.front();
    narrowRowids_.resize(rowids_.size());
    std::transform(rowids_.begin(), rowids_.end(), narrowRowids_.begin(), [this](std::int64_t id) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(lowestRowid_));
    });
    rowids_ = {};
}

std::size_t TopicColumn::memoryBytes() const
{
    return sizeof(*this) + bytes_.capacity() + ends_.capacity() * sizeof(ends_.front()) +
           rowids_.capacity() * sizeof(rowids_.front()) + narrowRowids_.capacity() * sizeof(std::uint32_t) +
           notPlain_.capacity() / 8 +
           notPlainRows_.capacity() * sizeof(Row) + pairCounts_.capacity() * sizeof(pairCounts_.front());
}

std::string_view TopicColumn::topic(Row row) const
{
    const auto first = start(row);
    return {bytes_.data() + first, ends_[row] - first};
}

TopicColumn::Row TopicColumn::rowHolding(std::size_t offset, Row from) const
{
    // Galloping: hits close together cost a step or two, hits far apart a binary search.
    std::size_t low = from;
    std::size_t high = from;
    for (std::size_t step = 1; high < ends_.size() && ends_[high] < offset; step *= 2) {
        low = high + 1;
        high = from + step;
    }
    high = std::min(high, ends_.size());
    return static_cast<Row>(std::lower_bound(ends_.begin() + low, ends_.begin() + high, offset) - ends_.begin());
}

// Two halves on the machine's two cores: the caller waits for both, as for one.
std::vector<TopicColumn::Row> TopicColumn::plainMatches(const LikePattern& pattern) const
{
    const auto rows = static_cast<Row>(size());
    if (rows < rowsWorthASecondThread)
        return plainMatches(pattern, {0, rows});
    const Row half = rows / 2;
    auto second = std::async(std::launch::async, [&] { return plainMatches(pattern, {half, rows}); });
    auto matches = plainMatches(pattern, {0, half});
    const auto more = second.get();
    matches.insert(matches.end(), more.begin(), more.end());
    return matches;
}

std::vector<std::int64_t> TopicColumn::scan(const LikePattern& pattern) const
{
    requireUsable(pattern);
    const auto plain = plainMatches(pattern);
    const auto other = otherMatches(pattern);
    std::vector<Row> rows(plain.size() + other.size());
    std::merge(plain.begin(), plain.end(), other.begin(), other.end(), rows.begin());
    std::vector<std::int64_t> rowids(rows.size());
    std::transform(rows.begin(), rows.end(), rowids.begin(), [this](Row row) { return rowid(row); });
    return rowids;
}

std::vector<TopicColumn::Row> TopicColumn::plainMatches(const LikePattern& pattern, Rows range) const
{
    if (!pattern.plainCanMatch() || range.first == range.last)
        return {};
    if (pattern.runsOnly())
        return plainMatchesOfRuns(pattern, range);
    if (const auto probe = rarestProbe(pattern))
        return plainMatchesFound(pattern, *probe, range);
    // Nothing to search for (only wildcards): every row is looked at.
    std::vector<Row> rows;
    for (Row row = range.first; row < range.last; ++row) {
        if (!notPlain_[row] && pattern.matchesPlain(topic(row)))
            rows.push_back(row);
    }
    return rows;
}

bool TopicColumn::Probe::passes(const char* place, const char* end) const
{
    if (*place != first)
        return false;
    if (!run.empty())
        return end - place >= static_cast<std::ptrdiff_t>(run.size()) &&
               std::memcmp(place, run.data(), run.size()) == 0;
    for (auto distance = near; distance <= far && place + distance < end; ++distance) {
        if (place[distance] == second)
            return true;
    }
    return false;
}

bool TopicColumn::Probe::restPasses(const char* place) const
{
    constexpr std::size_t ends = 2;
    return run.size() <= ends || std::memcmp(place + 1, run.data() + 1, run.size() - ends) == 0;
}

// Sixteen places at a time are tried for both bytes at once: few pass both
// even where the first alone is frequent.
const char* TopicColumn::Probe::find(const char* from, const char* end) const
{
#if defined(__SSE2__)
    constexpr std::ptrdiff_t block = sizeof(__m128i);
    const auto firsts = _mm_set1_epi8(first);
    const auto seconds = _mm_set1_epi8(second);
    for (; far > 0 && end - from >= far + block; from += block) {
        auto secondFound = _mm_setzero_si128();
        for (auto distance = near; distance <= far; ++distance)
            secondFound = _mm_or_si128(secondFound, _mm_cmpeq_epi8(sixteenBytes(from + distance), seconds));
        const auto both = _mm_and_si128(_mm_cmpeq_epi8(sixteenBytes(from), firsts), secondFound);
        for (auto places = static_cast<unsigned>(_mm_movemask_epi8(both)); places != 0; places &= places - 1) {
            const char* place = from + __builtin_ctz(places);
            if (restPasses(place))
                return place;
        }
    }
#endif
    for (; from < end; ++from) {
        from = static_cast<const char*>(std::memchr(from, first, static_cast<std::size_t>(end - from)));
        if (!from || passes(from, end))
            return from;
    }
    return nullptr;
}

TopicColumn::Probe TopicColumn::runProbe(std::string_view run, std::size_t segment, bool wholeSegment) const
{
    const auto last = static_cast<std::ptrdiff_t>(run.size()) - 1;
    return {run.front(), run.back(), last, last, run, logChance(run), segment, wholeSegment};
}

std::size_t TopicColumn::matchesAtMost(const LikePattern& pattern) const
{
    std::uint64_t fewest = size();
    for (const std::string_view segment : pattern.plainSegments()) {
        for (std::size_t at = 0; at < segment.size(); ++at) {
            const auto byte = static_cast<unsigned char>(segment[at]);
            if (segment[at] == anyOneByte)
                continue;
            fewest = std::min(fewest, byteCounts_[byte]);
            if (at + 1 < segment.size() && segment[at + 1] != anyOneByte)
                fewest = std::min<std::uint64_t>(
                    fewest, pairCounts_[pairIndex(byte, static_cast<unsigned char>(segment[at + 1]))]);
        }
    }
    // Topics that are not plain UTF-8 are read by characters, not bytes.
    return static_cast<std::size_t>(fewest) + notPlainRows_.size();
}

// The probe with the fewest likely places in the topics, from each run of
// the text and each two bytes with only '_' between them: fewer rows to look
// at, fewer stops in the search.
std::optional<TopicColumn::Probe> TopicColumn::rarestProbe(const LikePattern& pattern) const
{
    std::optional<Probe> rarest;
    auto consider = [&](const Probe& probe) {
        if (!rarest || probe.logChance < rarest->logChance)
            rarest = probe;
    };
    const auto& segments = pattern.plainSegments();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::string_view segment = segments[s];
        std::size_t previousEnd = 0;  // of the run before, if any
        for (std::size_t at = 0; at < segment.size();) {
            const auto end = std::min(segment.find(anyOneByte, at), segment.size());
            if (end > at) {
                const auto run = segment.substr(at, end - at);
                consider(runProbe(run, s, run.size() == segment.size()));
                const auto between = static_cast<std::ptrdiff_t>(at - previousEnd);
                if (previousEnd > 0 && between * widestCharacter + 1 <= farthestPair) {
                    const auto near = between + 1;
                    const auto far = between * widestCharacter + 1;
                    consider({segment[previousEnd - 1], run.front(), near, far, {},
                              logChance(segment[previousEnd - 1]) + logChance(run.front()) +
                                  std::log(static_cast<double>(far - near + 1)),
                              s, false});
                }
                previousEnd = end;
            }
            at = end + 1;
        }
    }
    return rarest;
}

// The probe searched over the whole buffer, each row it stops in checked
// once; topics end in a NUL, which no probe holds, so a run never spans two
// rows (two bytes may: the check rules them out).
std::vector<TopicColumn::Row> TopicColumn::plainMatchesFound(const LikePattern& pattern, const Probe& probe,
                                                             Rows range) const
{
    const char* const begin = bytes_.data();
    const char* const end = begin + ends_[range.last - 1] + 1;
    std::vector<Row> rows;
    Row row = range.first;
    for (const char* at = begin + start(range.first); at < end;) {
        const char* hit = probe.find(at, end);
        if (!hit)
            break;
        row = rowHolding(static_cast<std::size_t>(hit - begin), row);
        if (!notPlain_[row] && matchesPlainFound(pattern, probe, row, hit))
            rows.push_back(row);
        at = begin + ends_[row] + 1;
    }
    return rows;
}

// Each run searched over the buffer in turn from where the one before ended:
// the first in a row is the one LIKE takes. A run found only in a later row
// leaves out the rows before it, and the search starts again in its row.
std::vector<TopicColumn::Row> TopicColumn::plainMatchesOfRuns(const LikePattern& pattern, Rows range) const
{
    std::vector<Probe> probes;
    for (const auto& segment : pattern.plainSegments())
        probes.push_back(runProbe(segment, probes.size(), true));
    const char* const begin = bytes_.data();
    const char* const end = begin + ends_[range.last - 1] + 1;
    std::vector<Row> rows;
    Row row = range.first;
    for (const char* at = begin + start(range.first); at < end;) {
        const char* hit = probes.front().find(at, end);
        if (!hit)
            break;
        row = rowHolding(static_cast<std::size_t>(hit - begin), row);
        const char* const rowEnd = begin + ends_[row];
        std::size_t next = 1;
        for (; next < probes.size(); ++next) {
            hit = probes[next].find(hit + probes[next - 1].run.size(), end);
            if (!hit || hit > rowEnd)
                break;
        }
        if (next == probes.size()) {
            if (!notPlain_[row])
                rows.push_back(row);
            at = rowEnd + 1;
        } else if (!hit) {
            break;
        } else {
            row = rowHolding(static_cast<std::size_t>(hit - begin), row);
            at = begin + start(row);
        }
    }
    return rows;
}

bool TopicColumn::matchesPlainFound(const LikePattern& pattern, const Probe& probe, Row row, const char* hit) const
{
    if (!probe.wholeSegment)
        return pattern.matchesPlain(topic(row));
    const auto offset = static_cast<std::size_t>(hit - bytes_.data()) - start(row);
    return pattern.matchesPlain(topic(row), LikePattern::Found{probe.segment, offset});
}

std::vector<TopicColumn::Row> TopicColumn::otherMatches(const LikePattern& pattern) const
{
    std::vector<Row> rows;
    for (const auto row : notPlainRows_) {
        if (pattern.matches(topic(row)))
            rows.push_back(row);
    }
    return rows;
}

}  // namespace zorvane
