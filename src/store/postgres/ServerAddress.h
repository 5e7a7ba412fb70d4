#pragma once

#include <string>
#include <vector>

namespace zorvane {

// Where a team's table lives: one libpq connection string, as the file
// Notebin.server beside the program holds it, or as notebin is given it
// (`host=… dbname=…` or a `postgresql://` URI). Never a password: libpq's
// password file, or another of its standard means, supplies it.
class ServerAddress {
public:
    static constexpr const char* fileName = "Notebin.server";

    // The connection string the file holds: its one line that is neither
    // blank nor a comment (#). Throws EngineError when the file cannot be
    // read, holds no such line or more than one, or the line is no
    // connection string or holds a password.
    static ServerAddress fromFile(const std::string& path);
    // Throws EngineError as above, naming `source` where the text came from.
    static ServerAddress parse(const std::string& connectionString, const std::string& source);

    const std::string& connectionString() const { return connectionString_; }
    // The server as messages name it: "Server: host=… port=… dbname=… user=…"
    // with what the connection string gives of these, never a password.
    const std::string& description() const { return description_; }

private:
    ServerAddress(std::string connectionString, std::string description);

    std::string connectionString_;
    std::string description_;
};

}  // namespace zorvane
