#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zorvane {

// The type of the filesystem that holds a folder, as statfs gives it
// (f_type); nullopt when it cannot be told.
using FilesystemTypeProbe = std::function<std::optional<std::int64_t>(const std::string& folder)>;

// statfs itself.
std::optional<std::int64_t> filesystemTypeOf(const std::string& folder);

// The name of a filesystem type that other computers may reach as well: NFS,
// SMB/CIFS, FUSE (sshfs and the like), 9p, AFS, Ceph and their kin. Nullopt
// for a filesystem of this computer alone. Over these, neither SQLite's locks
// nor the shared memory of its write-ahead log reach from one computer to
// another.
std::optional<std::string> networkFilesystemName(std::int64_t type);

}  // namespace zorvane
