#pragma once

#include "CodePage.h"
#include "MemoFile.h"
#include "ParadoxTable.h"
#include "Technote.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace zorvane::notebin {

// The technotes of a Paradox table: its fields Category, Topic,
// DelphiVersion, TechnoteSource and Technote found by name in any letter
// case, alpha or memo fields, the text turned from the table's code page
// into UTF-8. A blank field stays blank.
class ParadoxTechnotes {
public:
    using Take = std::function<void(Technote&&, const std::string& where)>;

    // `codePage` stands in for the one the table names. Throws ToolError
    // when the table lacks a field or holds one in a field that is not text.
    ParadoxTechnotes(const std::string& path, std::optional<int> codePage);

    // Hands over each technote with where it came from ("file, record N").
    void read(const Take& take);

private:
    std::string fieldText(const ParadoxField& field, const std::string& record);

    ParadoxTable table_;
    MemoFile memos_;
    CodePage codePage_;
    std::array<const ParadoxField*, 5> fields_{};
};

}  // namespace zorvane::notebin
