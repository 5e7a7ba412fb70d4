#pragma once

#include "Technote.h"

#include <string_view>
#include <vector>

namespace zorvane::notebin {

// Reads technotes from the sample file's layout: a "%%" line opens each
// record, four "Name: value" lines follow, then "--" and the body lines.
// Throws ToolError naming the line of a malformed record.
std::vector<Technote> parseSampleTechnotes(std::string_view text);

// The sample technotes built into the tool.
std::vector<Technote> sampleTechnotes();

}  // namespace zorvane::notebin
