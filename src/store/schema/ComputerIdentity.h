#pragma once

#include <string>

namespace zorvane {

// Who opens a table, as a claim on a shared folder names them.
struct ComputerIdentity {
    std::string computer;  // the host name, as users know the computer
    std::string user;
    // What tells this running system apart from every other: the machine's
    // id and the id of its current boot.
    std::string system;

    static ComputerIdentity ofThisProcess();
};

}  // namespace zorvane
