/*
 * Turns a libpq result, whose values arrive as text, into typed field values. The object owns the
 * pg_result from construction until its destructor clears it, and a move hands that ownership on.
 * value() picks the conversion from the column's type oid, and integer() builds on value() for
 * callers that want a number.
 */
#include "ServerResult.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace zorvane {
namespace {

// Type oids the server gives its built-in types (pg_type.dat).
constexpr Oid boolOid = 16;
constexpr Oid byteaOid = 17;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;

// PQunescapeBytea allocates the bytes, so they are copied into the Blob and then freed with
// PQfreemem. The size comes from length, since the bytes may hold zeros.
Blob unescaped(const char* text)
{
    std::size_t length = 0;
    auto* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    Blob blob{std::string(reinterpret_cast<const char*>(bytes), length)};
    PQfreemem(bytes);
    return blob;
}

}  // namespace

ServerResult::ServerResult(pg_result* result)
    : result_(result)
{
}

ServerResult::~ServerResult() { PQclear(result_); }

// The source keeps a null pointer, for which PQclear does nothing.
ServerResult::ServerResult(ServerResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr))
{
}

// The old result passes to the source and is cleared when that object is destroyed.
ServerResult& ServerResult::operator=(ServerResult&& other) noexcept
{
    std::swap(result_, other.result_);
    return *this;
}

int ServerResult::rows() const { return PQntuples(result_); }
int ServerResult::columns() const { return PQnfields(result_); }

FieldValue ServerResult::value(int row, int column) const
{
    // libpq gives a null as an empty string, so it has to be told apart before any conversion.
    if (PQgetisnull(result_, row, column))
        return std::monostate{};
    const char* text = PQgetvalue(result_, row, column);
    switch (PQftype(result_, column)) {
    case boolOid:
        return std::int64_t{*text == 't'};
    case int2Oid:
    case int4Oid:
    case int8Oid:
        return std::int64_t{std::strtoll(text, nullptr, 10)};
    case float4Oid:
    case float8Oid:
        return std::strtod(text, nullptr);
    case byteaOid:
        return unescaped(text);
    default:
        return std::string(text, static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }
}

std::int64_t ServerResult::integer(int row, int column) const
{
    const auto value = this->value(row, column);
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return *number;
    // A type without a case in value(), such as numeric, comes as text: "42" still gives 42.
    // Nulls, reals and blobs give 0.
    if (const auto* text = std::get_if<std::string>(&value))
        return std::strtoll(text->c_str(), nullptr, 10);
    return 0;
}

// PQcmdTuples returns an empty string for a command that counts no rows, which reads as 0.
std::int64_t ServerResult::changed() const { return std::strtoll(PQcmdTuples(result_), nullptr, 10); }

}  // namespace zorvane
