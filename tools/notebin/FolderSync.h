#pragma once

#include <string>

namespace zorvane::notebin {

// fsync of a file or folder; a filesystem with nothing to flush says so, and
// that is no failure.
bool synced(int descriptor);

// fsync of the file at `path`; false with errno set when it fails.
bool syncedFile(const std::string& path);

// Flushes a folder's entries, so that a file created or renamed in it
// survives a power cut.
bool syncFolder(const std::string& folder);

// The folder holding `path`: "." for a bare name.
std::string parentOf(const std::string& path);

}  // namespace zorvane::notebin
