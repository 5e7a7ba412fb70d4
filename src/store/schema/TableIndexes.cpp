#include "TableIndexes.h"

#include "Statement.h"

#include <algorithm>

namespace zorvane {
namespace {

constexpr std::size_t rowidWidth = 8;
// Memos and expressions: as wide as anything can be, so any declared field wins.
constexpr std::size_t unknownWidth = 1024;

std::size_t columnWidth(const TableSchema& schema, const std::string& column)
{
    // The schema's row id name is already quoted, so the column must be quoted before the two can
    // match.
    if (!column.empty() && quoteIdentifier(column) == schema.rowid())
        return rowidWidth;
    const auto index = column.empty() ? std::nullopt : schema.fieldIndex(column);
    if (!index)
        return unknownWidth;
    const auto& field = schema.fields()[*index];
    return field.kind == FieldKind::Text && field.width > 0 ? field.width : unknownWidth;
}

std::vector<std::string> indexColumns(Connection& connection, const std::string& index)
{
    std::vector<std::string> columns;
    // An expression has no column name and comes as NULL, turned into an empty string here. The
    // order by seqno matters: callers take the first element as the leading column.
    Statement query(connection, "SELECT coalesce(name, '') FROM pragma_index_info(?) ORDER BY seqno");
    query.bind(1, index);
    while (query.step())
        columns.push_back(query.text(0));
    return columns;
}

}  // namespace

TableIndexes TableIndexes::read(Connection& connection, const TableSchema& schema)
{
    TableIndexes indexes;
    // A partial index lacks rows: it cannot count them.
    Statement list(connection, "SELECT name FROM pragma_index_list(?) WHERE partial = 0 ORDER BY name");
    list.bind(1, std::string(TableSchema::tableName));
    while (list.step()) {
        const auto name = list.text(0);
        // Every entry also carries the row id, so the width starts at 8: a text field of width 20
        // gives 28, and an expression beside it 1052.
        Index index{quoteIdentifier(name), indexColumns(connection, name), rowidWidth};
        for (const auto& column : index.columns)
            index.width += columnWidth(schema, column);
        // The first match in name order is kept.
        if (!indexes.rowidIndex_ && !index.columns.empty() &&
            quoteIdentifier(index.columns.front()) == schema.rowid())
            indexes.rowidIndex_ = index.quotedName;
        indexes.indexes_.push_back(std::move(index));
    }
    return indexes;
}

std::optional<std::string> TableIndexes::narrowestHolding(const std::vector<std::string_view>& columns) const
{
    return narrowest([&](const Index& index) {
        return std::all_of(columns.begin(), columns.end(), [&](std::string_view column) {
            return std::any_of(index.columns.begin(), index.columns.end(),
                               [&](const std::string& held) { return sameName(held, column); });
        });
    });
}

std::optional<std::string> TableIndexes::narrowestLeadingWith(std::string_view column) const
{
    return narrowest(
        [&](const Index& index) { return !index.columns.empty() && sameName(index.columns.front(), column); });
}

std::optional<std::string> TableIndexes::narrowest(const std::function<bool(const Index&)>& fits) const
{
    const Index* narrowest = nullptr;
    for (const auto& index : indexes_) {
        // Strictly less, so among equal widths the first by name stays and the choice is
        // repeatable.
        if (fits(index) && (!narrowest || index.width < narrowest->width))
            narrowest = &index;
    }
    if (!narrowest)
        return std::nullopt;
    return narrowest->quotedName;
}

}  // namespace zorvane
