#pragma once

#include <array>
#include <string>

namespace zorvane::notebin {

// The five fields of one technote as text; the body's lines end with CR LF.
struct Technote {
    std::string category;
    std::string topic;
    std::string delphiVersion;
    std::string technoteSource;
    std::string body;

    bool operator==(const Technote&) const = default;
};

// The fields in the order of TableSchema::technoteFields.
inline std::array<std::string*, 5> fieldsOf(Technote& technote)
{
    return {&technote.category, &technote.topic, &technote.delphiVersion, &technote.technoteSource, &technote.body};
}

inline std::array<const std::string*, 5> fieldsOf(const Technote& technote)
{
    return {&technote.category, &technote.topic, &technote.delphiVersion, &technote.technoteSource, &technote.body};
}

}  // namespace zorvane::notebin
