#include "Hex.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace zorvane {

std::string hexDigits(std::string_view bytes, HexLetters letters)
{
    const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

std::string randomHexDigits()
{
    std::uint64_t random = 0;
    // Without the kernel's randomness (early in boot) the clock and the
    // process number still set this run apart from any other.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        random = (static_cast<std::uint64_t>(now.tv_sec) << 32 ^ static_cast<std::uint64_t>(now.tv_nsec)) ^
                 static_cast<std::uint64_t>(::getpid()) << 40;
    }
    return hexDigits(std::string_view(reinterpret_cast<const char*>(&random), sizeof random), HexLetters::Lower);
}

}  // namespace zorvane
