#pragma once

#include "CheckFinding.h"

#include "Connection.h"

#include <optional>
#include <string>

namespace zorvane::notebin {

// What notebin check says alike of every table notebin adds and keeps by
// triggers (the block counts, the topic log).
class TriggerKeptTable {
public:
    using InPlace = bool (*)(Connection&);

    // What there is to say before looking into its rows: that there is none
    // (healthy), or that it or its triggers are not as notebin makes them.
    // `label` names it for the user, as in "block counts: ...".
    static std::optional<CheckFinding> absentOrAltered(Connection& connection, const std::string& label,
                                                       const std::string& name, InPlace inPlace);
    // For a table that is gone: that triggers writing to it are left, which
    // makes every change they fire on fail; none when no trigger names it.
    static std::optional<CheckFinding> triggersLeft(Connection& connection, const std::string& label,
                                                    const std::string& name);
};

}  // namespace zorvane::notebin
