#pragma once

#include "RowStatement.h"
#include "ServerConnection.h"

#include <optional>
#include <string>

namespace zorvane {

// A statement on the server as the cursor runs one: the cursor's SQL marks
// its values with `?`, which become $1, $2, … in order; it runs at its first
// step, and its rows are read from the result.
class ServerStatement : public RowStatement {
public:
    ServerStatement(ServerConnection& connection, const std::string& sql);

    // `?` outside quotes, numbered in order; quoted text and names are left alone.
    static std::string numbered(const std::string& sql);

    ServerStatement& bindAll(const std::vector<FieldValue>& values) override;
    bool step() override;
    void run() override;
    void reset() override;
    int columns() const override;
    std::int64_t integer(int column) const override;
    FieldValue value(int column) const override;

private:
    ServerConnection& connection_;
    std::string sql_;
    std::vector<FieldValue> values_;
    std::optional<ServerResult> result_;
    int row_ = -1;
};

}  // namespace zorvane
