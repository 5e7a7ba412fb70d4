// Test helper run as a real second process: opens the table in the folder
// given, edits the record with the given topic, says "locked" and waits to be killed.
#include "Table.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    zorvane::Table table;  // lives until the process is killed, and its lock with it
    try {
        table.setDatabaseName(argv[1]);
        table.Open();
        while (table.text("Topic") != argv[2]) {
            const auto before = table.recordNumber();
            table.Next();
            if (table.recordNumber() == before)
                return 3;
        }
        table.Edit();
        std::cout << "locked" << std::endl;
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << std::endl;
        return 1;
    }
    while (true)
        ::pause();
}
