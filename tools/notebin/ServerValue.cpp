/*
 * Gives the reason a field value cannot go to the server, as a string literal that nobody has to
 * free, or nullptr when it can.
 */
#include "ServerValue.h"

#include "Utf8.h"

#include <string>

namespace zorvane::notebin {

const char* unfitForServer(const FieldValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return nullptr;
    const auto* text = std::get_if<std::string>(&value);
    if (!text)
        return std::holds_alternative<Blob>(value) ? "it is a blob, and the server keeps text"
                                                   : "it is stored as a number, and the server keeps text";
    // Needs its own test, as NUL is valid UTF-8.
    if (text->find('\0') != std::string::npos)
        return "its text holds a NUL character";
    if (!utf8::valid(*text))
        return "its text is not UTF-8";
    return nullptr;
}

}  // namespace zorvane::notebin
