// Test helper run as a real second process standing for another computer:
// opens the table in the folder given as if it were in a shared folder,
// says "holding", and keeps its claim alive until it is killed.
#include "Table.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    zorvane::TableSharing sharing;
    sharing.filesystemType = [](const std::string&) { return std::optional<std::int64_t>(0x65735546); };
    const std::string computer = argv[2];
    sharing.computer = zorvane::ComputerIdentity{computer, "user-of-" + computer, "system-" + computer};
    sharing.timing.renewEvery = std::chrono::seconds(std::stoi(argv[3]));
    sharing.timing.staleAfter = std::chrono::seconds(std::stoi(argv[4]));
    zorvane::Table table;
    try {
        table.setDatabaseName(argv[1]);
        table.setSharing(sharing);
        table.Open();
        std::cout << "holding" << std::endl;
        while (true) {
            table.refresh();  // what the program's timer does every second
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << std::endl;
        return 1;
    }
}
