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
inline constexpr const char* serverTableMissing = "The server holds no table notebin";
inline constexpr const char* tableWithoutRowid = "Table Notebin is a WITHOUT ROWID table";
inline constexpr const char* notATable = "Notebin is a view or virtual table, not a table";
inline constexpr const char* fieldMissing = "Table Notebin has no field %s";
inline constexpr const char* rowidsHidden = "Columns named rowid, _rowid_ and oid hide the row ids of table Notebin";
inline constexpr const char* widthUnreadable = "The width of field %s cannot be read: %s";
inline constexpr const char* tableFileMissing = "The technote table does not exist";
inline constexpr const char* tableFileIsFolder = "The technote table is a folder, not a file";
inline constexpr const char* tableFileUnreadable = "The technote table may not be read";
inline constexpr const char* notADatabase = "The file is not an SQLite database";

// Last lines of a table that cannot be opened, after the file's name: each a
// sentence with its full stop, so the error box adds none to the name.
inline constexpr const char* makeTable = "Make one with notebin create.";
inline constexpr const char* moveFolderAway = "Move the folder away and make the table with notebin create.";
inline constexpr const char* readPermissionNeeded = "You need permission to read the file and to enter its folder.";
inline constexpr const char* technoteTableNeeded =
    "Zorvane needs a table Notebin with the fields Category, Topic, DelphiVersion, TechnoteSource and Technote.";
inline constexpr const char* rowidTableNeeded = "Zorvane needs a table with row ids, as notebin create makes.";
inline constexpr const char* rowidsHiddenRemedy =
    "Rename one of them, or give the table an INTEGER PRIMARY KEY column.";
inline constexpr const char* widthRule = "A field's width is a whole number from 1 to 2147483647.";
inline constexpr const char* changedRecordWayOut =
    "Escape in the grid drops your changes and shows the record as it is stored now.";
inline constexpr const char* deletedRecordWayOut = "Escape in the grid drops your changes.";
inline constexpr const char* tableCannotOpen = "The technote table cannot be opened.";
inline constexpr const char* lockFileUnavailable = "Cannot open the record lock file";
inline constexpr const char* fileContext = "File: %s";

// A table in a shared folder, claimed by one computer at a time.
inline constexpr const char* tableInUse = "The technote table is in use by %s on computer %s since %s";
inline constexpr const char* tableInUseUnnamed = "The technote table is in use on another computer";
inline constexpr const char* oneComputerAtATime =
    "In a shared folder a table is open on one computer at a time: it is free again once Zorvane closes "
    "there, or a minute after that computer stops.";
// The table file replaced by another while the program runs.
inline constexpr const char* tableReplaced = "The technote table was replaced by another file since it was read";
inline constexpr const char* replacedEditWayOut =
    "What you typed is still in the boxes: Save stores it in the table now in its place, and Escape in the grid "
    "drops it.";
inline constexpr const char* replacedTableStillRead =
    "The technote table was replaced by another file while another program still reads the one it replaced";
// A team's server that went away while a save was committed.
inline constexpr const char* saveLost = "The connection to the server was lost while saving: the technote was not saved";
inline constexpr const char* saveUnconfirmed =
    "The connection to the server was lost while saving, and the server cannot be asked yet whether the technote "
    "was saved";
inline constexpr const char* savedDespiteLostConnection =
    "The connection to the server was lost while saving: the technote was saved all the same";
inline constexpr const char* saveAgainWayOut =
    "What you typed is still in the boxes: Save tries again, and Escape in the grid drops it.";
inline constexpr const char* closeOtherPrograms = "Close the other programs that have the technote table open.";
inline constexpr const char* replacedByOtherFields = "The technote table was replaced by a table of other fields";
inline constexpr const char* startAgain = "Close Zorvane and start it again.";

inline constexpr const char* claimFileUnavailable = "Cannot claim the technote table in its shared folder";

}  // namespace zorvane::messages
