#pragma once

#include "RowStatement.h"

#include <memory>

namespace zorvane {

// A statement in use by one caller. Its read ends when it is released, so a
// statement put back never holds a transaction open.
class HeldStatement {
public:
    explicit HeldStatement(std::shared_ptr<RowStatement> statement)
        : statement_(std::move(statement))
    {
    }
    ~HeldStatement()
    {
        if (statement_)
            statement_->reset();
    }
    HeldStatement(HeldStatement&&) noexcept = default;
    HeldStatement& operator=(HeldStatement&&) = delete;
    HeldStatement(const HeldStatement&) = delete;
    HeldStatement& operator=(const HeldStatement&) = delete;

    RowStatement& operator*() const { return *statement_; }
    RowStatement* operator->() const { return statement_.get(); }

private:
    std::shared_ptr<RowStatement> statement_;
};

}  // namespace zorvane
