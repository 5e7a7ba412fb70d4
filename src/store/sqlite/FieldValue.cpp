#include "FieldValue.h"

#include "Utf8.h"

#include <cstdio>

namespace zorvane {

std::string valueText(const FieldValue& value)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const
        {
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", number);
            return text;
        }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const Blob& blob) const { return blob.bytes; }
    };
    return std::visit(Visitor{}, value);
}

std::string shownText(const FieldValue& value) { return utf8::sanitized(valueText(value)); }

bool isBlank(const FieldValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return true;
    const auto* text = std::get_if<std::string>(&value);
    return text && text->empty();
}

FieldValue textValue(std::string text)
{
    if (text.empty())
        return std::monostate{};
    return text;
}

}  // namespace zorvane
