#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// What writing a file so that it survives a crash or a power cut takes, and
// putting it under its name so that the name never shows a file in part.
// Each returns false with errno set when it fails.
namespace zorvane {

// fsync of a file or folder; a filesystem with nothing to flush says so, and
// that is no failure.
bool synced(int descriptor);

// fsync of the file at `path`.
bool syncedFile(const std::string& path);

// Flushes a folder's entries, so that a file created or renamed in it
// survives a power cut.
bool syncFolder(const std::string& folder);

// The folder holding `path`: "." for a bare name.
std::string parentOf(const std::string& path);

// Every byte, from `offset` on. A system that takes none of them fails with EIO.
bool writeAll(int descriptor, std::string_view bytes, off_t offset);

// Closes the descriptor and sets it to -1. Linux releases it even when close
// reports an interruption, and a file synced before has lost nothing: that is
// no failure.
bool closeChecked(int& descriptor);

// Renames `from` to `to` unless `to` exists (EEXIST). Where the filesystem
// cannot rename without replacing, a file is linked under its new name, just
// as atomic, and its old name removed; a folder then keeps the filesystem's
// refusal.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace zorvane
