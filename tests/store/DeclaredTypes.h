#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zorvane::test {

inline const std::string widthRule = "A field's width is a whole number from 1 to 2147483647.";

// A type declared for field Topic and what the program makes of it: a text
// field of a width ("text(40)"), a memo ("memo"), or, when `field` is empty,
// a table that refuses to open, naming the field, its type and the rule.
// The cursors and `notebin check` share these cases.
struct DeclaredType {
    const char* name;
    const char* type;
    const char* field;

    bool refused() const { return std::string(field).empty(); }

    std::string table() const
    {
        return std::string("CREATE TABLE Notebin (Category, Topic ") + type +
               ", DelphiVersion, TechnoteSource, Technote)";
    }

    std::vector<std::string> refusalFor(const std::string& path) const
    {
        return {std::string("The width of field Topic cannot be read: ") + type, "File: " + path, widthRule};
    }

    static std::vector<DeclaredType> all()
    {
        return {
            {"Varchar", "VARCHAR(40)", "text(40)"},
            {"SpacedOut", "VARCHAR ( 30 )", "text(30)"},
            {"OneCharacter", "CHAR(1)", "text(1)"},
            {"PlusSign", "NVARCHAR(+5)", "text(5)"},
            {"PrecisionAndScale", "VARCHAR(5,2)", "text(5)"},
            {"CharacterVarying", "CHARACTER VARYING(12)", "text(12)"},
            {"Alpha", "ALPHA(20)", "text(20)"},
            {"Widest", "CHAR(2147483647)", "text(2147483647)"},
            {"VarcharWithoutNumber", "VARCHAR", "memo"},
            {"CharacterWithoutNumber", "NATIONAL CHARACTER", "memo"},
            {"Text", "TEXT", "memo"},
            {"Memo", "MEMO", "memo"},
            {"Integer", "INTEGER", "memo"},
            {"NoType", "", "memo"},
            {"Zero", "VARCHAR(0)", ""},
            {"MinusZero", "CHAR(-0)", ""},
            {"Negative", "VARCHAR(-5)", ""},
            {"NegativeSpacedOut", "NVARCHAR( - 1 )", ""},
            {"Hexadecimal", "VARCHAR(0x10)", ""},
            {"BeyondTheWidest", "CHAR(2147483648)", ""},
        };
    }
};

inline void PrintTo(const DeclaredType& value, std::ostream* out) { *out << value.type; }

}  // namespace zorvane::test
