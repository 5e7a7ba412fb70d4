#include "TopicColumn.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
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

// The first place in [from, end) holding `anchor` of two bytes or more.
// Sixteen places at a time are tried for the anchor's first and last byte at
// once, which few places pass even when the first byte alone is frequent.
const char* findRun(const char* from, const char* end, std::string_view anchor)
{
#if defined(__SSE2__)
    constexpr std::ptrdiff_t block = sizeof(__m128i);
    const auto last = static_cast<std::ptrdiff_t>(anchor.size()) - 1;
    const auto firstBytes = _mm_set1_epi8(anchor.front());
    const auto lastBytes = _mm_set1_epi8(anchor.back());
    for (; end - from >= last + block; from += block) {
        const auto firsts = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), firstBytes);
        const auto lasts = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last)), lastBytes);
        for (auto places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firsts, lasts))); places != 0;
             places &= places - 1) {
            const char* place = from + __builtin_ctz(places);
            if (std::memcmp(place + 1, anchor.data() + 1, static_cast<std::size_t>(last) - 1) == 0)
                return place;
        }
    }
#endif
    return static_cast<const char*>(memmem(from, static_cast<std::size_t>(end - from), anchor.data(), anchor.size()));
}

const char* find(const char* from, const char* end, std::string_view anchor)
{
    if (anchor.size() == 1)
        return static_cast<const char*>(std::memchr(from, anchor.front(), static_cast<std::size_t>(end - from)));
    return findRun(from, end, anchor);
}

void requireUsable(const LikePattern& pattern)
{
    if (!pattern.usable())
        throw std::invalid_argument("LIKE or GLOB pattern too complex");
}

}  // namespace

void TopicColumn::append(std::int64_t rowid, std::string_view topic)
{
    topic = topic.substr(0, topic.find(topicEnd));
    const auto row = rowids_.size();
    // Offsets and rows are 32 bits wide: half the room of 64 for every topic.
    if (bytes_.size() + topic.size() + 1 > std::numeric_limits<std::uint32_t>::max() ||
        row >= std::numeric_limits<Row>::max())
        throw std::length_error("too many topics to keep in memory");
    const auto at = bytes_.size();
    bytes_.append(topic);
    LikePattern::lowerAscii({bytes_.data() + at, topic.size()});
    bytes_ += topicEnd;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size() - 1));
    rowids_.push_back(rowid);
    const bool notPlain = !LikePattern::plain(topic);
    notPlain_.push_back(notPlain);
    if (notPlain)
        notPlainRows_.push_back(static_cast<Row>(row));
}

void TopicColumn::append(std::int64_t rowid, sqlite3_stmt* row, int topicColumn)
{
    // The type before asking for text, which converts the value.
    const auto type = sqlite3_column_type(row, topicColumn);
    if (type == SQLITE_NULL || (type == SQLITE_BLOB && !likeMatchesBlobs()))
        return;
    // A value without text is NULL to LIKE too.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, topicColumn));
    if (!text)
        return;
    append(rowid, {text, static_cast<std::size_t>(sqlite3_column_bytes(row, topicColumn))});
}

void TopicColumn::finish()
{
    if (!std::is_sorted(rowids_.begin(), rowids_.end())) {
        std::vector<Row> order(size());
        std::iota(order.begin(), order.end(), Row{0});
        std::sort(order.begin(), order.end(), [this](Row a, Row b) { return rowids_[a] < rowids_[b]; });
        TopicColumn sorted;
        sorted.bytes_.reserve(bytes_.size());
        sorted.ends_.reserve(size());
        sorted.rowids_.reserve(size());
        for (const auto row : order)
            sorted.append(rowids_[row], topic(row));
        *this = std::move(sorted);
    }
    bytes_.shrink_to_fit();
    ends_.shrink_to_fit();
    rowids_.shrink_to_fit();
    notPlain_.shrink_to_fit();
    notPlainRows_.shrink_to_fit();
}

std::size_t TopicColumn::memoryBytes() const
{
    return sizeof(*this) + bytes_.capacity() + ends_.capacity() * sizeof(ends_.front()) +
           rowids_.capacity() * sizeof(rowids_.front()) + notPlain_.capacity() / 8 +
           notPlainRows_.capacity() * sizeof(Row);
}

std::string_view TopicColumn::topic(Row row) const
{
    return std::string_view(bytes_).substr(start(row), ends_[row] - start(row));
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

std::vector<std::int64_t> TopicColumn::scan(const LikePattern& pattern) const
{
    requireUsable(pattern);
    const auto plain = plainMatches(pattern);
    const auto other = otherMatches(pattern);
    std::vector<Row> rows(plain.size() + other.size());
    std::merge(plain.begin(), plain.end(), other.begin(), other.end(), rows.begin());
    std::vector<std::int64_t> rowids(rows.size());
    std::transform(rows.begin(), rows.end(), rowids.begin(), [this](Row row) { return rowids_[row]; });
    return rowids;
}

std::vector<TopicColumn::Row> TopicColumn::plainMatches(const LikePattern& pattern) const
{
    if (!pattern.plainCanMatch())
        return {};
    if (!pattern.plainAnchor().empty())
        return plainMatchesOfAnchor(pattern);
    // Nothing to search for (only wildcards): every row is looked at.
    std::vector<Row> rows;
    for (Row row = 0; row < size(); ++row) {
        if (!notPlain_[row] && pattern.matchesPlain(topic(row)))
            rows.push_back(row);
    }
    return rows;
}

// The anchor searched over the whole buffer, each row it is found in checked
// once; topics end in a NUL, which no anchor holds, so no hit spans two rows.
std::vector<TopicColumn::Row> TopicColumn::plainMatchesOfAnchor(const LikePattern& pattern) const
{
    const auto anchor = pattern.plainAnchor();
    const bool decides = pattern.anchorDecides();
    const char* const begin = bytes_.data();
    const char* const end = begin + bytes_.size();
    std::vector<Row> rows;
    Row row = 0;
    for (const char* at = begin; at < end;) {
        const char* hit = find(at, end, anchor);
        if (!hit)
            break;
        row = rowHolding(static_cast<std::size_t>(hit - begin), row);
        if (!notPlain_[row] && (decides || pattern.matchesPlain(topic(row))))
            rows.push_back(row);
        at = begin + ends_[row] + 1;
    }
    return rows;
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
