#pragma once

#include "ClaimRecord.h"
#include "ComputerIdentity.h"
#include "EngineError.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zorvane {

struct ClaimTiming {
    std::chrono::seconds renewEvery{10};
    // A claim not renewed for this long is taken to be left by a computer
    // that stopped (crashed, lost its network, was switched off).
    std::chrono::seconds staleAfter{60};
};

// The claim of one computer on a table in a shared folder, kept in a file
// beside the table. Over a network filesystem SQLite's locks and the shared
// memory of its log do not reach from one computer to another, so only one
// computer may have the table open; the programs of that computer share it
// as they would on a local disk. Two mounts of one share count as two
// computers: they share no caches and no locks.
//
// The claim file is not one of SQLite's: reading it anew is safe. Each
// holder keeps it open with a shared lock of its own open file description,
// which tells the last holder of this computer that it may remove it.
class TableClaim {
public:
    // Claims the table for this computer, joins this computer's claim, or
    // takes over a stale one; fails naming the computer that holds it.
    // Nothing when the folder cannot take a claim file (it cannot be written).
    static std::unique_ptr<TableClaim> take(const std::string& tablePath, const ComputerIdentity& self,
                                            ClaimTiming timing);
    ~TableClaim();
    TableClaim(const TableClaim&) = delete;
    TableClaim& operator=(const TableClaim&) = delete;

    // Renews the claim when it is due. False once another computer holds it.
    bool keep();
    // Whether the claim is still this one, as the file says now.
    bool held();
    // The failure to report while another computer holds the table.
    EngineError heldElsewhere();

    static std::string claimFilePath(const std::string& tablePath);

private:
    TableClaim(std::string tablePath, ClaimRecord record, int descriptor, ClaimTiming timing);
    bool write();
    // Whether the claim file names this claim; nullopt when there is none.
    std::optional<bool> ours() const;

    std::string tablePath_;
    ClaimRecord record_;
    int descriptor_;
    ClaimTiming timing_;
    std::chrono::steady_clock::time_point lastRenewal_;
};

}  // namespace zorvane
