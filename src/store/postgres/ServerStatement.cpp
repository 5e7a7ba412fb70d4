/*
 * Runs a cursor's SQL on the server at the first step and walks through its rows. The constructor
 * numbers the placeholders, bindAll() stores the values, and step() sends both once, then only
 * moves row_ through the held result. integer() and value() read the current row, so they need a
 * step() that returned true just before.
 */
#include "ServerStatement.h"

namespace zorvane {

ServerStatement::ServerStatement(ServerConnection& connection, const std::string& sql)
    : connection_(connection)
    , sql_(numbered(sql))
{
}

std::string ServerStatement::numbered(const std::string& sql)
{
    std::string out;
    int next = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            // A doubled quote closes and reopens: the text goes on either way.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
            out += "$" + std::to_string(++next);
        } else {
            out += c;
        }
    }
    return out;
}

ServerStatement& ServerStatement::bindAll(const std::vector<FieldValue>& values)
{
    // Without this the next step would go on through rows fetched with the old values.
    reset();
    values_ = values;
    return *this;
}

bool ServerStatement::step()
{
    if (!result_)
        result_ = connection_.run(sql_, values_);
    // row_ starts at -1, so the first step lands on row 0.
    return ++row_ < result_->rows();
}

void ServerStatement::run()
{
    while (step()) {
    }
    reset();
}

void ServerStatement::reset()
{
    result_.reset();
    row_ = -1;
}

int ServerStatement::columns() const { return result_ ? result_->columns() : 0; }

std::int64_t ServerStatement::integer(int column) const { return result_->integer(row_, column); }

FieldValue ServerStatement::value(int column) const { return result_->value(row_, column); }

}  // namespace zorvane
