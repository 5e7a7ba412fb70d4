// Test helper run as a real second process that has a table open as another
// program would, until it is killed:
//   table_holder sqlite TABLE [SQL]      an SQLite connection that ran SQL (a
//                                        read unless given) and never checkpoints
//   table_holder record-lock TABLE ROWID Zorvane's record lock on one record
// Says "held" once it holds it, or "failed: ..." and ends.
#include "RecordLock.h"

#include <sqlite3.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

bool holdConnection(const std::string& table, const std::string& sql)
{
    sqlite3* database = nullptr;  // never closed: the process keeps it until it dies
    const bool held = sqlite3_open_v2(table.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(database, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!held)
        std::cout << "failed: " << sqlite3_errmsg(database) << std::endl;
    return held;
}

bool holdRecordLock(const std::string& table, const std::string& rowid)
{
    static zorvane::RecordLock lock(table);
    if (lock.acquire(std::stoll(rowid)))
        return true;
    std::cout << "failed: the record is locked" << std::endl;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    bool held = false;
    if (mode == "sqlite" && argc <= 4)
        held = holdConnection(argv[2], argc == 4 ? argv[3] : "SELECT count(*) FROM sqlite_schema");
    else if (mode == "record-lock" && argc == 4)
        held = holdRecordLock(argv[2], argv[3]);
    else
        return 2;
    if (!held)
        return 1;
    std::cout << "held" << std::endl;
    while (true)
        ::pause();
}
