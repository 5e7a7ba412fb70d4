// Test helper run as a real second program that keeps the table open: runs
// each line of its input as SQL on one connection, answering "done" or
// "failed: <reason>" after each, until its input ends.
#include <sqlite3.h>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::cout << "failed: " << sqlite3_errmsg(db) << std::endl;
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    for (std::string line; std::getline(std::cin, line);) {
        char* error = nullptr;
        if (sqlite3_exec(db, line.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            std::cout << "done" << std::endl;
        else
            std::cout << "failed: " << (error ? error : "?") << std::endl;
        sqlite3_free(error);
    }
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
