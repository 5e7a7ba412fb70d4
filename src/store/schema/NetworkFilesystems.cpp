#include "NetworkFilesystems.h"

#include <sys/vfs.h>

#include <array>
#include <utility>

namespace zorvane {
namespace {

// Magic numbers of the kernel's filesystems that are reached over a network
// or from another machine; FUSE covers sshfs, GlusterFS and every other
// filesystem in user space, which may be remote.
constexpr std::array<std::pair<std::int64_t, const char*>, 17> networkFilesystems{{
    {0x6969, "NFS"},
    {0x517B, "SMB"},
    {0xFF534D42, "CIFS"},
    {0xFE534D42, "SMB2"},
    {0x65735546, "FUSE"},
    {0x01021997, "9p"},
    {0x5346414F, "AFS"},
    {0x6B414653, "kAFS"},
    {0x00C36400, "Ceph"},
    {0x73757245, "Coda"},
    {0x564C, "NCP"},
    {0x01161970, "GFS2"},
    {0x7461636F, "OCFS2"},
    {0x0BD00BD0, "Lustre"},
    {0x20030528, "OrangeFS"},
    {0x47504653, "GPFS"},
    {0x786F4256, "VirtualBox shared folder"},
}};

}  // namespace

std::optional<std::int64_t> filesystemTypeOf(const std::string& folder)
{
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return std::nullopt;
    // f_type is a signed word: CIFS's magic number comes out negative.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(info.f_type));
}

std::optional<std::string> networkFilesystemName(std::int64_t type)
{
    for (const auto& [magic, name] : networkFilesystems) {
        if (magic == type)
            return name;
    }
    return std::nullopt;
}

}  // namespace zorvane
