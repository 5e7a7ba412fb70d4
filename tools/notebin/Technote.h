#pragma once

#include <string>

namespace zorvane::notebin {

// The five fields of one technote as text; the body's lines end with CR LF.
struct Technote {
    std::string category;
    std::string topic;
    std::string delphiVersion;
    std::string technoteSource;
    std::string body;
};

}  // namespace zorvane::notebin
