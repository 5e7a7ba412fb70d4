#include "LikePattern.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zorvane {
namespace {

constexpr char anyRunByte = '%';
constexpr char anyOneByte = '_';
// The '%' on either side of the text count towards SQLite's limit.
constexpr std::size_t addedWildcards = 2;
constexpr std::uint32_t replacementCharacter = 0xFFFD;
constexpr std::uint32_t lastCodePoint = 0x10FFFF;
constexpr std::size_t npos = std::string_view::npos;

unsigned char byteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The bits a lead byte gives its character, as SQLite's table has them: any
// byte from 0xC0 up leads, 0xFE and 0xFF with no bits of their own.
std::uint32_t leadBits(unsigned char lead)
{
    if (lead < 0xE0)
        return lead - 0xC0;
    if (lead < 0xF0)
        return lead - 0xE0;
    if (lead < 0xF8)
        return lead - 0xF0;
    if (lead < 0xFC)
        return lead - 0xF8;
    if (lead < 0xFE)
        return lead - 0xFC;
    return 0;
}

// The character at `at`, which moves past it, as SQLite reads UTF-8: a lead
// byte takes every continuation byte after it however many; a stray
// continuation byte is a character of its own, its value the byte; overlong
// ASCII, surrogates, U+FFFE and U+FFFF read as U+FFFD, longer overlong forms
// as the character they spell.
std::uint32_t readCharacter(std::string_view text, std::size_t& at)
{
    std::uint32_t character = byteAt(text, at++);
    if (character < 0xC0)
        return character;
    character = leadBits(static_cast<unsigned char>(character));
    while (at < text.size() && isContinuation(byteAt(text, at)))
        character = (character << 6) + (byteAt(text, at++) & 0x3F);
    if (character < 0x80 || (character & 0xFFFFF800) == 0xD800 || (character & 0xFFFFFFFE) == 0xFFFE)
        return replacementCharacter;
    return character;
}

std::uint32_t lowerAsciiCharacter(std::uint32_t character)
{
    return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
}

std::vector<std::uint32_t> loweredCharacters(std::string_view text)
{
    std::vector<std::uint32_t> characters;
    for (std::size_t at = 0; at < text.size();)
        characters.push_back(lowerAsciiCharacter(readCharacter(text, at)));
    return characters;
}

// Appends the well-formed UTF-8 of a character; false when it has none.
bool appendUtf8(std::string& bytes, std::uint32_t character)
{
    if (character > lastCodePoint)
        return false;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return true;
}

// Where the character after the one at `at` starts.
std::size_t nextCharacter(std::string_view text, std::size_t at)
{
    do
        ++at;
    while (at < text.size() && isContinuation(byteAt(text, at)));
    return at;
}

// Plain bytes: '_' takes a whole character, every other byte only itself.
std::size_t endOfPlainMatchAt(std::string_view topic, std::string_view segment, std::size_t at)
{
    for (const char byte : segment) {
        if (at >= topic.size())
            return npos;
        if (byte == anyOneByte)
            at = nextCharacter(topic, at);
        else if (byte != topic[at++])
            return npos;
    }
    return at;
}

// Where the first match of `segment` at or after `from` ends; npos when none.
// The first match is the one to take: it leaves the most room for the rest.
std::size_t endOfFirstPlainMatch(std::string_view topic, std::string_view segment, std::size_t from)
{
    const bool literalStart = segment.front() != anyOneByte;
    for (std::size_t at = from; at < topic.size(); ++at) {
        // A literal's first byte is never a continuation byte: finding it finds a character's start.
        if (literalStart) {
            at = topic.find(segment.front(), at);
            if (at == npos)
                return npos;
        } else if (isContinuation(byteAt(topic, at))) {
            continue;
        }
        const auto end = endOfPlainMatchAt(topic, segment, at);
        if (end != npos)
            return end;
    }
    return npos;
}

// How many bytes the text starts with that are ASCII, eight at a time while it can.
std::size_t asciiPrefix(std::string_view text)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (std::uint64_t word = 0; at + sizeof word <= text.size(); at += sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if (word & highBits)
            break;
    }
    while (at < text.size() && byteAt(text, at) < 0x80)
        ++at;
    return at;
}

}  // namespace

LikePattern::LikePattern(std::string_view text)
    : usable_(text.size() + addedWildcards <= longestPattern)
{
    if (!usable_)
        return;
    // LIKE reads the pattern up to its first NUL: what follows, the closing '%' too, is not there.
    const auto read = beforeNul(text);
    const bool closed = read.size() == text.size();
    Segment segment;
    for (std::size_t at = 0; at < read.size();) {
        const auto character = readCharacter(read, at);
        if (character == static_cast<unsigned char>(anyRunByte)) {
            if (!segment.empty())
                segments_.push_back(std::move(segment));
            segment.clear();
        } else {
            segment.push_back(character == static_cast<unsigned char>(anyOneByte) ? anyOne
                                                                                    : lowerAsciiCharacter(character));
        }
    }
    if (!segment.empty()) {
        segments_.push_back(std::move(segment));
        // Without its closing '%' the pattern's last run must end the topic.
        anchoredAtEnd_ = !closed;
    }
    choosePlainForms();
}

void LikePattern::choosePlainForms()
{
    for (const auto& segment : segments_) {
        std::string bytes;
        for (const auto item : segment) {
            if (item == anyOne)
                bytes += anyOneByte;
            else if (!appendUtf8(bytes, static_cast<std::uint32_t>(item)))
                plainCanMatch_ = false;
        }
        plainSegments_.push_back(std::move(bytes));
    }
    const auto holdsAnyOne = [](const std::string& segment) { return segment.find(anyOneByte) != std::string::npos; };
    runsOnly_ = !anchoredAtEnd_ && !plainSegments_.empty() &&
                std::none_of(plainSegments_.begin(), plainSegments_.end(), holdsAnyOne);
}

std::size_t LikePattern::endOfMatchAt(const std::vector<std::uint32_t>& characters, const Segment& segment,
                                      std::size_t at)
{
    for (const auto item : segment) {
        if (at >= characters.size() || (item != anyOne && item != characters[at]))
            return npos;
        ++at;
    }
    return at;
}

void LikePattern::requireUsable() const
{
    if (!usable_)
        throw std::invalid_argument("LIKE or GLOB pattern too complex");
}

bool LikePattern::matches(std::string_view topic) const
{
    requireUsable();
    const auto characters = loweredCharacters(beforeNul(topic));
    std::size_t at = 0;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
        const auto& segment = segments_[s];
        if (anchoredAtEnd_ && s + 1 == segments_.size()) {
            if (characters.size() < at + segment.size())
                return false;
            return endOfMatchAt(characters, segment, characters.size() - segment.size()) != npos;
        }
        std::size_t end = npos;
        for (; at < characters.size() && end == npos; ++at)
            end = endOfMatchAt(characters, segment, at);
        if (end == npos)
            return false;
        at = end;
    }
    return true;
}

bool LikePattern::matchesPlain(std::string_view loweredTopic, std::optional<Found> found) const
{
    requireUsable();
    if (!plainCanMatch_)
        return false;
    if (anchoredAtEnd_)
        return matches(loweredTopic);  // rare: a NUL in the text
    std::size_t at = 0;
    for (std::size_t s = 0; s < plainSegments_.size(); ++s) {
        // Found first in the whole topic, and not before `at`: the first match from `at` too.
        if (found && found->segment == s && found->at >= at)
            at = found->at + plainSegments_[s].size();
        else
            at = endOfFirstPlainMatch(loweredTopic, plainSegments_[s], at);
        if (at == npos)
            return false;
    }
    return true;
}

bool LikePattern::plain(std::string_view topic)
{
    const auto rest = topic.substr(asciiPrefix(topic));
    if (rest.empty())
        return true;
    return utf8::valid(rest) && rest.find("\xEF\xBF\xBE") == npos && rest.find("\xEF\xBF\xBF") == npos;
}

void LikePattern::lowerAscii(std::span<char> text)
{
    for (auto& byte : text) {
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<char>(byte + ('a' - 'A'));
    }
}

}  // namespace zorvane
