#include "ServerTarget.h"

#include <filesystem>

namespace zorvane::notebin {

std::optional<ServerAddress> serverNamedBy(const std::string& argument)
{
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        // Not quoted back: the text may hold a password, which is refused.
        if (argument.starts_with(scheme))
            return ServerAddress::parse(argument, "Given on the command line.");
    }
    if (std::filesystem::path(argument).filename() == ServerAddress::fileName)
        return ServerAddress::fromFile(argument);
    return std::nullopt;
}

}  // namespace zorvane::notebin
