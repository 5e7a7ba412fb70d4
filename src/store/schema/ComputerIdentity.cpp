/*
 * Describes the running process by host name, effective user, and a machine id joined to the
 * kernel's boot id. The boot id is new at each system start, so the last part changes with a
 * reboot.
 */
#include "ComputerIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <fstream>

namespace zorvane {
namespace {

std::string firstLineOf(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string hostName()
{
    // Zeroed, with the last byte held back from gethostname, so a cut name still ends in a zero.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown";
    return name;
}

std::string userName()
{
    if (const auto* entry = ::getpwuid(::geteuid()))
        return entry->pw_name;
    // A user without a passwd entry is named by number, such as "1000".
    return std::to_string(::geteuid());
}

}  // namespace

ComputerIdentity ComputerIdentity::ofThisProcess()
{
    auto machine = firstLineOf("/etc/machine-id");
    // An unreadable or empty file gives an empty line, and the host name stands in.
    if (machine.empty())
        machine = hostName();
    return {hostName(), userName(), machine + "/" + firstLineOf("/proc/sys/kernel/random/boot_id")};
}

}  // namespace zorvane
