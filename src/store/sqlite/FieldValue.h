#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zorvane {

// Raw bytes of a BLOB value, kept apart from text so a rewrite keeps the type.
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

// One stored value as SQLite holds it; std::monostate is a blank (NULL) field.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// The value as text: the empty text for a blank field.
std::string valueText(const FieldValue& value);

// The value as text that any reader of UTF-8 shows and gives back unchanged:
// bytes that are not UTF-8 replaced by U+FFFD.
std::string shownText(const FieldValue& value);

// Blank when the value is NULL or the empty text.
bool isBlank(const FieldValue& value);

// Text written by the user: the empty text makes the field blank.
FieldValue textValue(std::string text);

}  // namespace zorvane
