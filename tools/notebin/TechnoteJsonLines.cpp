/*
 * Writes stored technotes as lines of JSON and reads them back with their storage class: a value
 * is null or an object whose single key names its kind. read() parses each line under LineShape's
 * limits, checks the first as the header and hands every later one to the caller straight away.
 * The announced count can be compared only at the end, so a caller must be able to undo what it
 * has taken. Errors gain their context on the way out, first the field and then the line.
 */
#include "TechnoteJsonLines.h"

#include "Hex.h"
#include "TableSchema.h"
#include "ToolError.h"
#include "Utf8.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace zorvane::notebin {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* textKey = "text";
constexpr const char* textHexKey = "text_hex";
constexpr const char* integerKey = "integer";
constexpr const char* realKey = "real";
constexpr const char* blobHexKey = "blob_hex";
constexpr char lineEnd = '\n';

// Returns -1 for anything that is not a digit; both letter cases are accepted.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two digits make a byte: "4F6B" gives 4 * 16 + 15 = 79 and 6 * 16 + 11 = 107, the text "Ok".
// Refusing an odd length first keeps hex[i + 1] inside the string.
std::string fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw ToolError("an odd number of hexadecimal digits");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            throw ToolError("\"" + hex.substr(i, 2) + "\" is not a hexadecimal byte");
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1". The result travels as a string because JSON has no
// number for an infinity, and other readers may round numbers.
std::string realText(double number)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

// The whole text must be used up, so "1.5x" is refused, and so is "1e999", which is beyond a
// double.
double realNumber(const std::string& text)
{
    double number = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size())
        throw ToolError("\"" + text + "\" is not a real number");
    return number;
}

// "text" is kept for what every JSON reader gives back unchanged.
bool plainText(const std::string& text) { return text.find('\0') == std::string::npos && utf8::valid(text); }

Json valueJson(const FieldValue& value)
{
    // The library turns a list of pairs that start with a string into an object, so these double
    // braces give {"integer":5} and not an array.
    struct Visitor {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(std::int64_t number) const { return {{integerKey, number}}; }
        Json operator()(double number) const { return {{realKey, realText(number)}}; }
        Json operator()(const std::string& text) const
        {
            return plainText(text) ? Json{{textKey, text}} : Json{{textHexKey, hexDigits(text)}};
        }
        Json operator()(const Blob& blob) const { return {{blobHexKey, hexDigits(blob.bytes)}}; }
    };
    return std::visit(Visitor{}, value);
}

// The indent of -1 keeps the JSON on one line, and line breaks inside text are escaped, so the
// only raw line end is the one added here, by which read() splits. The strict handler throws on
// invalid UTF-8, which plainText() has sent to "text_hex" beforehand.
std::string dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::strict) + lineEnd; }

// The reference points into json and lives no longer than it does.
const std::string& stringOf(const Json& json, const char* key)
{
    if (!json.is_string())
        throw ToolError("\"" + std::string(key) + "\" must be a string");
    return json.get_ref<const std::string&>();
}

// The unsigned test comes first because is_number_integer() is true for unsigned numbers too, and
// 9223372036854775808 would turn negative in the conversion. Still larger numbers are parsed as
// floating point and fail the second test.
std::int64_t integerOf(const Json& json)
{
    if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
        throw ToolError("\"integer\" is beyond 64 bits");
    if (!json.is_number_integer())
        throw ToolError("\"integer\" must be a whole number");
    return json.get<std::int64_t>();
}

FieldValue valueOf(const Json& json)
{
    if (json.is_null())
        return std::monostate{};
    if (!json.is_object() || json.size() != 1)
        throw ToolError("a value must be null or an object with one key");
    const auto& [key, value] = *json.items().begin();
    if (key == textKey) {
        const auto& text = stringOf(value, textKey);
        if (text.find('\0') != std::string::npos)
            throw ToolError("\"text\" holds a NUL character (\\u0000); text with NUL bytes goes as \"text_hex\"");
        return text;
    }
    if (key == textHexKey)
        return fromHex(stringOf(value, textHexKey));
    if (key == integerKey)
        return integerOf(value);
    if (key == realKey)
        return realNumber(stringOf(value, realKey));
    if (key == blobHexKey)
        return Blob{fromHex(stringOf(value, blobHexKey))};
    throw ToolError("unknown kind of value \"" + key + "\"");
}

// Serves both the header that is written and the comparison in checkHeader(). Arrays compare in
// order, so the same names in another order are refused.
Json fieldNames()
{
    Json names = Json::array();
    for (auto name : TableSchema::technoteFields)
        names.push_back(std::string(name));
    return names;
}

// Returns the count the header announces, if it does.
std::optional<std::uint64_t> checkHeader(const Json& header)
{
    // The object test has to come first, as value() throws the library's own error on anything
    // else. A missing key gives null, which equals no format name.
    if (!header.is_object() || header.value("format", Json()) != TechnoteJsonLines::formatName)
        throw ToolError(std::string("not a header naming the format \"") + TechnoteJsonLines::formatName + "\"");
    const auto version = header.value("version", Json());
    if (!version.is_number_integer())
        throw ToolError("the header has no version");
    if (version.get<std::int64_t>() != TechnoteJsonLines::version)
        throw ToolError("version " + version.dump() + " of the format; this notebin reads version " +
                        std::to_string(TechnoteJsonLines::version));
    if (header.value("fields", Json()) != fieldNames())
        throw ToolError("the header's fields must be " + fieldNames().dump());
    const auto count = header.value("count", Json());
    // A count that is missing or null is allowed; read() then skips its comparison.
    if (count.is_null())
        return std::nullopt;
    if (!count.is_number_unsigned())
        throw ToolError("the header's count must be a whole number");
    return count.get<std::uint64_t>();
}

// Fields are looked up by name, so their order within a line does not matter.
StoredTechnote technoteOf(const Json& record)
{
    if (!record.is_object())
        throw ToolError("a technote must be a JSON object");
    StoredTechnote technote;
    std::size_t found = 0;
    for (std::size_t i = 0; i < technote.size(); ++i) {
        const std::string name(TableSchema::technoteFields[i]);
        const auto value = record.find(name);
        if (value == record.end())
            throw ToolError("the technote has no field " + name);
        try {
            technote[i] = valueOf(*value);
        } catch (const ToolError& e) {
            throw ToolError(name + ": " + e.what());
        }
        ++found;
    }
    // All the fields were found by now and no key comes twice, so a larger size means unknown
    // ones.
    if (record.size() != found)
        throw ToolError("the technote has fields other than " + fieldNames().dump());
    return technote;
}

// A technote's field holds an object, the header's fields an array: no deeper.
constexpr int deepestNesting = 2;

// Refuses, while the parser reads, what the format never holds and the parser
// would take: deeper nesting, which it copies and compares recursively until
// the stack runs out, and a key given twice, of which it silently keeps one.
class LineShape {
public:
    bool operator()(int depth, Json::parse_event_t event, const Json& parsed)
    {
        using Event = Json::parse_event_t;
        // Depth counts the containers already open: a technote starts at 0 and a field's object at
        // 1, so anything opening at 2 is refused.
        if ((event == Event::object_start || event == Event::array_start) && depth >= deepestNesting)
            throw ToolError("nested deeper than the format's " + std::to_string(deepestNesting) + " levels");
        // One set of names per open object, innermost last, so the same key may appear in two
        // different objects. Arrays add none, because they have no keys.
        if (event == Event::object_start)
            keys_.emplace_back();
        else if (event == Event::object_end)
            keys_.pop_back();
        else if (event == Event::key && !keys_.back().insert(parsed.get<std::string>()).second)
            throw ToolError("\"" + parsed.get<std::string>() + "\" is given twice");
        // False would make the parser drop the value.
        return true;
    }

private:
    std::vector<std::set<std::string>> keys_;  // of each object being read
};

Json parsed(const std::string& line)
{
    // A fresh one for each line, captured by reference so that copies of the callback share its
    // keys. The ToolErrors it throws pass the catch below unchanged.
    LineShape shape;
    try {
        return Json::parse(line, [&shape](int depth, Json::parse_event_t event, Json& value) {
            return shape(depth, event, value);
        });
    } catch (const Json::parse_error& e) {
        throw ToolError(std::string("not JSON: ") + e.what());
    }
}

}  // namespace

std::string TechnoteJsonLines::header(std::uint64_t count)
{
    return dumped({{"format", formatName}, {"version", version}, {"fields", fieldNames()}, {"count", count}});
}

std::string TechnoteJsonLines::line(const StoredTechnote& technote)
{
    // ordered_json keeps the order of insertion, so the fields come out in the order of
    // technoteFields.
    Json record = Json::object();
    for (std::size_t i = 0; i < technote.size(); ++i)
        record[std::string(TableSchema::technoteFields[i])] = valueJson(technote[i]);
    return dumped(record);
}

void TechnoteJsonLines::read(std::istream& in, const Take& take)
{
    std::string text;
    std::size_t number = 0;
    std::optional<std::uint64_t> announced;
    std::uint64_t technotes = 0;
    while (std::getline(in, text, lineEnd)) {
        ++number;
        try {
            // getline sets eof only when it runs out before finding a line end, so even a complete
            // last record without one is refused. In a file that ends properly, the next getline
            // reads nothing and ends the loop.
            if (in.eof())
                throw ToolError("the file ends inside this line, which has no line end: it was cut short");
            const auto json = parsed(text);
            if (number == 1) {
                announced = checkHeader(json);
                continue;
            }
            // Counted after take() returns, so a technote the caller refused is not included.
            take(technoteOf(json), number);
            ++technotes;
        } catch (const ToolError& e) {
            throw ToolError("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // The loop ends the same way on a read error as at the end of the file. Asking here, before
    // the counts, keeps a failing disk from being reported as a file cut short.
    if (in.bad())
        throw ToolError("cannot be read");
    if (number == 0)
        throw ToolError("the file is empty; it has no header line");
    // With 3 announced and 2 read this throws, although the caller has both technotes by then.
    if (announced && *announced != technotes)
        throw ToolError("the header announces " + std::to_string(*announced) + " technotes and the file holds " +
                        std::to_string(technotes) + ": it was cut short or added to");
}

}  // namespace zorvane::notebin
