#pragma once

#include "Technote.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvane::notebin {

// The text file Zorvane's Extract command writes for one technote: fourteen
// lines of header (record number, topic, category, Delphi version, each
// under its label) and then the body, one line per line, every line ending
// with CR LF. It has no place for the technote's source.
class ExtractedFile {
public:
    // Reads the file's bytes: UTF-8 when they are valid UTF-8, else
    // Windows-1252; CR LF or LF line ends. Throws ToolError naming the line
    // that does not fit the layout or holds a NUL byte.
    static Technote parse(std::string_view bytes);

    // The file for `technote`, in UTF-8, with the body's own lines. A line
    // break ending the body ends its last line; one inside a header value
    // becomes a blank.
    static std::string format(const Technote& technote, std::int64_t recordNumber);
};

}  // namespace zorvane::notebin
