#pragma once

#include "FieldValue.h"
#include "RowStatement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zorvane {

class Connection;

// A prepared statement: the one way the store and notebin run SQL. Values are
// bound and read as FieldValues with their storage class kept; every result
// code is checked, and a failure comes out as an EngineError with the
// connection's context lines.
class Statement : public RowStatement {
public:
    enum class Lifetime { Once, Kept };

    Statement(const Connection& connection, std::string_view sql, Lifetime lifetime = Lifetime::Once);
    ~Statement() override;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQL.
    Statement& bind(int position, const FieldValue& value);
    // Text bound without a copy: it must stay as it is until the statement is reset.
    Statement& bindBorrowed(int position, std::string_view text);
    // Starts over with these values for the parameters, in order.
    Statement& bindAll(const std::vector<FieldValue>& values) override;
    // Steps to the next row; false when there is none.
    bool step() override;
    // Steps through to the end, for statements that return no rows.
    void run() override;
    // Ends the read, so the statement holds no transaction open.
    void reset() override;

    int columns() const override;
    bool isNull(int column) const;
    bool isBlob(int column) const;
    // A NULL reads as 0 and as the empty text.
    std::int64_t integer(int column) const override;
    std::string text(int column) const;
    // The same without a copy, valid until the next step; none for a value without text (NULL).
    std::optional<std::string_view> textView(int column) const;
    FieldValue value(int column) const override;

private:
    void check(int result) const;
    [[noreturn]] void fail(int result) const;

    sqlite3* connection_;
    std::shared_ptr<const std::vector<std::string>> context_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace zorvane
