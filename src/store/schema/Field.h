#pragma once

#include <cstddef>
#include <string>

namespace zorvane {

enum class FieldKind {
    Text,  // one line of at most `width` characters
    Memo,  // text of any length and any number of lines
};

// A field of a cursor, built from the table's declared structure.
struct Field {
    std::string name;
    FieldKind kind = FieldKind::Memo;
    std::size_t width = 0;  // characters; 0 for no limit
    bool required = false;
    std::size_t index = 0;  // position among the cursor's fields
    bool operator==(const Field&) const = default;
};

}  // namespace zorvane
