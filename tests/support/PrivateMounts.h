#pragma once

#include <filesystem>
#include <string>

namespace zorvane::test {

// Tests that fill a real filesystem mount small ones of their own in a mount
// namespace of this process's own, so no other process sees or fills them.

// Exit code of a test program that cannot run here.
constexpr int skippedExitCode = 77;

// Enters a mount namespace of this process's own in which a tmpfs can be
// mounted; gives why not (not root, no namespace, no tmpfs), empty when done.
std::string enterPrivateMounts();

// Mounts a tmpfs of `size` ("64k", "1m") on the folder `where`.
bool mountTmpfs(const std::filesystem::path& where, const std::string& size);

}  // namespace zorvane::test
