#include "TableClaim.h"

#include "Format.h"
#include "Hex.h"
#include "Messages.h"
#include "TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace zorvane {
namespace {

constexpr int takingAttempts = 5;
constexpr std::size_t largestClaim = 4096;

std::int64_t secondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

[[noreturn]] void failOnClaimFile(const std::string& tablePath, const std::string& claimPath, int error)
{
    auto context = fileContext(tablePath);
    context.push_back(claimPath + ": " + std::strerror(error));
    throw EngineError(messages::claimFileUnavailable, context);
}

// The claim file's text, read anew; nullopt when there is none.
std::optional<std::string> readClaim(const std::string& tablePath, const std::string& claimPath)
{
    const int descriptor = ::open(claimPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failOnClaimFile(tablePath, claimPath, errno);
    }
    std::string text(largestClaim, '\0');
    const auto got = ::pread(descriptor, text.data(), text.size(), 0);
    const int error = errno;
    ::close(descriptor);
    if (got < 0)
        failOnClaimFile(tablePath, claimPath, error);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// The running system and the mount it reaches the folder through: programs
// with the same holder share one kernel's view of the table's files.
std::string holderOf(const ComputerIdentity& self, const std::string& tablePath)
{
    struct stat folder {};
    const auto parent = std::filesystem::absolute(tablePath).parent_path();
    if (::stat(parent.c_str(), &folder) != 0)
        return self.system;
    return self.system + "/" + std::to_string(static_cast<unsigned long long>(folder.st_dev));
}

bool lockFirstByte(int descriptor, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

// A claim that cannot be read whole is taken to be one being written, as
// long as its file is new.
bool stale(const std::optional<ClaimRecord>& record, const std::string& claimPath, ClaimTiming timing)
{
    std::int64_t renewed = 0;
    if (record) {
        renewed = record->renewed;
    } else {
        struct stat file {};
        if (::stat(claimPath.c_str(), &file) != 0)
            return false;
        renewed = static_cast<std::int64_t>(file.st_mtime);
    }
    return secondsNow() - renewed > timing.staleAfter.count();
}

std::string localTime(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    ::localtime_r(&time, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

EngineError inUse(const std::string& tablePath, const std::optional<ClaimRecord>& record)
{
    const auto text = record ? formatMessage(messages::tableInUse,
                                             {record->user, record->computer, localTime(record->since)})
                             : std::string(messages::tableInUseUnnamed);
    return EngineError::closedBy(text, fileContext(tablePath), messages::oneComputerAtATime);
}

}  // namespace

std::string TableClaim::claimFilePath(const std::string& tablePath) { return tablePath + ".claim"; }

std::unique_ptr<TableClaim> TableClaim::take(const std::string& tablePath, const ComputerIdentity& self,
                                             ClaimTiming timing)
{
    const auto claimPath = claimFilePath(tablePath);
    const auto holder = holderOf(self, tablePath);
    std::optional<ClaimRecord> found;
    for (int attempt = 0; attempt < takingAttempts; ++attempt) {
        const int created = ::open(claimPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (created >= 0) {
            const auto now = secondsNow();
            std::unique_ptr<TableClaim> claim(
                new TableClaim(tablePath, {self.computer, self.user, holder, randomHexDigits(), now, now}, created, timing));
            if (!claim->write())
                failOnClaimFile(tablePath, claimPath, errno);
            return claim;
        }
        if (errno == EACCES || errno == EROFS || errno == EPERM)
            return nullptr;
        if (errno != EEXIST)
            failOnClaimFile(tablePath, claimPath, errno);
        const auto text = readClaim(tablePath, claimPath);
        if (!text)
            continue;  // given up meanwhile
        found = ClaimRecord::parse(*text);
        if (found && found->holder == holder) {
            const int joined = ::open(claimPath.c_str(), O_RDWR | O_CLOEXEC);
            if (joined < 0) {
                if (errno == ENOENT)
                    continue;
                failOnClaimFile(tablePath, claimPath, errno);
            }
            std::unique_ptr<TableClaim> claim(new TableClaim(tablePath, *found, joined, timing));
            // Its holder here may have died: the claim is renewed at once.
            if (claim->held() && claim->write())
                return claim;
            continue;
        }
        if (!stale(found, claimPath, timing))
            throw inUse(tablePath, found);
        // Left by a computer that stopped: taken over. Should two computers
        // do so at once, only the file that stays names its holder, and each
        // checks that before every write.
        if (::unlink(claimPath.c_str()) != 0 && errno != ENOENT)
            failOnClaimFile(tablePath, claimPath, errno);
    }
    throw inUse(tablePath, found);
}

TableClaim::TableClaim(std::string tablePath, ClaimRecord record, int descriptor, ClaimTiming timing)
    : tablePath_(std::move(tablePath))
    , record_(std::move(record))
    , descriptor_(descriptor)
    , timing_(timing)
    , lastRenewal_(std::chrono::steady_clock::now())
{
    // Where the filesystem keeps no locks, the claim stays when the program
    // closes, and is free once stale.
    lockFirstByte(descriptor_, F_RDLCK);
}

// The last holder on this computer gives the claim up.
TableClaim::~TableClaim()
{
    if (lockFirstByte(descriptor_, F_WRLCK)) {
        try {
            if (ours().value_or(false))
                ::unlink(claimFilePath(tablePath_).c_str());
        } catch (const EngineError&) {
            // Unreadable now: it goes stale instead.
        }
    }
    ::close(descriptor_);
}

bool TableClaim::write()
{
    record_.renewed = secondsNow();
    const auto text = record_.text();
    if (::pwrite(descriptor_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::ftruncate(descriptor_, static_cast<off_t>(text.size())) != 0 || ::fdatasync(descriptor_) != 0)
        return false;
    lastRenewal_ = std::chrono::steady_clock::now();
    return true;
}

std::optional<bool> TableClaim::ours() const
{
    const auto text = readClaim(tablePath_, claimFilePath(tablePath_));
    if (!text)
        return std::nullopt;
    const auto record = ClaimRecord::parse(*text);
    return record && record->holder == record_.holder && record->token == record_.token;
}

bool TableClaim::held()
{
    if (const auto found = ours())
        return *found;
    // Removed by a holder of this computer that took itself for the last:
    // claimed again, unless another computer was quicker.
    const int created = ::open(claimFilePath(tablePath_).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0)
        return false;
    ::close(descriptor_);
    descriptor_ = created;
    lockFirstByte(descriptor_, F_RDLCK);
    return write();
}

bool TableClaim::keep()
{
    if (std::chrono::steady_clock::now() - lastRenewal_ < timing_.renewEvery)
        return true;
    if (!held())
        return false;
    // A renewal that fails (the network is away for a moment) is tried again
    // at the next tick; writes still check the claim first.
    write();
    return true;
}

EngineError TableClaim::heldElsewhere()
{
    const auto text = readClaim(tablePath_, claimFilePath(tablePath_));
    return inUse(tablePath_, text ? ClaimRecord::parse(*text) : std::nullopt);
}

}  // namespace zorvane
