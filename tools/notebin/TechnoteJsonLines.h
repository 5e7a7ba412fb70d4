#pragma once

#include "StoredTechnote.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace zorvane::notebin {

// notebin's exact export format, JSON Lines (UTF-8, one JSON value a line,
// each ending with LF). A header line first:
//   {"format":"notebin-technotes","version":1,"fields":["Category","Topic",
//    "DelphiVersion","TechnoteSource","Technote"],"count":N}
// then one object per technote, in record order, with the five fields as
// keys. A field's value is null (a NULL field) or an object with one key
// naming the value's storage class:
//   {"text":"..."}      text that is valid UTF-8 without a NUL character
//   {"text_hex":"..."}  any other text, its bytes in hexadecimal
//   {"integer":n}       a 64-bit integer
//   {"real":"..."}      a double, the shortest decimal that reads back exactly
//   {"blob_hex":"..."}  a blob, its bytes in hexadecimal
class TechnoteJsonLines {
public:
    static constexpr const char* formatName = "notebin-technotes";
    static constexpr int version = 1;
    static constexpr const char* extension = ".jsonl";

    // The header line, line end included; `count` technotes follow it.
    static std::string header(std::uint64_t count);
    // One technote's line, line end included.
    static std::string line(const StoredTechnote& technote);

    using Take = std::function<void(StoredTechnote&&, std::size_t lineNumber)>;

    // Reads a whole file, handing over each technote. Throws ToolError
    // naming the line that breaks the format, among them a last line cut
    // short and a count that the header announces and the file lacks.
    static void read(std::istream& in, const Take& take);
};

}  // namespace zorvane::notebin
