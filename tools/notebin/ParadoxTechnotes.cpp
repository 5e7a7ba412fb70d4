#include "ParadoxTechnotes.h"

#include "TableSchema.h"
#include "ToolError.h"

namespace zorvane::notebin {
namespace {

// Paradox for DOS wrote no code page into its tables; they are in the DOS one.
constexpr int dosCodePage = 437;

CodePage codePageOf(const ParadoxTable& table, std::optional<int> chosen)
{
    const auto number = chosen ? *chosen : table.codePage() == 0 ? dosCodePage : table.codePage();
    try {
        return CodePage(number);
    } catch (const ToolError& e) {
        throw ToolError(table.path() + ": " + e.what() + "; name another with --code-page");
    }
}

const ParadoxField* findField(const ParadoxTable& table, std::string_view name)
{
    for (const auto& field : table.fields()) {
        if (sameName(field.name, name))
            return &field;
    }
    return nullptr;
}

void checkIsText(const ParadoxTable& table, const ParadoxField& field)
{
    if (field.type == ParadoxTable::alphaType || field.type == ParadoxTable::memoType)
        return;
    const auto kind = field.type == ParadoxTable::formattedMemoType ? std::string("a formatted memo")
                                                                    : "of type " + std::to_string(field.type);
    throw ToolError(table.path() + ": field " + field.name + " is " + kind + ", not an alpha or memo field");
}

std::string alphaText(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

}  // namespace

ParadoxTechnotes::ParadoxTechnotes(const std::string& path, std::optional<int> codePage)
    : table_(path)
    , memos_(MemoFile::besideTable(path))
    , codePage_(codePageOf(table_, codePage))
{
    std::string missing;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto name = TableSchema::technoteFields[i];
        fields_[i] = findField(table_, name);
        if (!fields_[i])
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        else
            checkIsText(table_, *fields_[i]);
    }
    if (!missing.empty())
        throw ToolError(path + ": the Paradox table has no field " + missing);
}

void ParadoxTechnotes::read(const Take& take)
{
    std::size_t number = 0;
    while (const auto record = table_.next()) {
        const auto where = table_.path() + ", record " + std::to_string(++number);
        Technote technote;
        const auto targets = fieldsOf(technote);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            try {
                *targets[i] = fieldText(*fields_[i], *record);
            } catch (const ToolError& e) {
                throw ToolError(where + ", field " + fields_[i]->name + ": " + e.what());
            }
        }
        take(std::move(technote), where);
    }
}

std::string ParadoxTechnotes::fieldText(const ParadoxField& field, const std::string& record)
{
    const auto bytes = std::string_view(record).substr(field.offset, field.length);
    const auto text = field.type == ParadoxTable::memoType ? memos_.read(bytes) : alphaText(bytes);
    return codePage_.toUtf8(text);
}

}  // namespace zorvane::notebin
