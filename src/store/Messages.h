#pragma once

// The texts the record cursors raise. Those with %s are filled in by the
// raising code in the order the placeholders appear.
namespace zorvane::messages {

inline constexpr const char* closedDataSet = "Cannot perform this operation on a closed dataset";
inline constexpr const char* emptyDataSet = "Cannot perform this operation on an empty dataset";
inline constexpr const char* readOnlyDataSet = "Cannot modify a read-only dataset";
inline constexpr const char* notEditing = "Dataset not in edit or insert mode";
inline constexpr const char* fieldNotFound = "%s: Field '%s' not found";
inline constexpr const char* fieldRequired = "Field '%s' must have a value";

// Engine texts of our own, for failures SQLite has no words for.
inline constexpr const char* recordLocked = "Record locked by another user";
inline constexpr const char* recordDeleted = "The record was deleted by another program since it was read";
inline constexpr const char* recordChanged = "The record was changed by another program since it was read";
inline constexpr const char* tableMissing = "The file holds no table Notebin";
inline constexpr const char* tableWithoutRowid = "Table Notebin is a WITHOUT ROWID table, which Zorvane cannot open";
inline constexpr const char* notATable = "Notebin is a view or virtual table, not a table";
inline constexpr const char* fieldMissing = "Table Notebin has no field %s";
inline constexpr const char* lockFileUnavailable = "Cannot open the record lock file";
inline constexpr const char* fileContext = "File: %s";

}  // namespace zorvane::messages
