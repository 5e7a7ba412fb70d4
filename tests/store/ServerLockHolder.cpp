// Test helper run as a real second process, a second computer's program:
// connects to the server in the connection string given, locks the record
// with the given Id, says "locked" and waits to be killed.
#include "ServerConnection.h"
#include "ServerRecordLock.h"

#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    try {
        zorvane::ServerConnection connection(zorvane::ServerAddress::parse(argv[1], "argument"));
        zorvane::ServerRecordLock lock(connection);
        if (!lock.acquire(std::stoll(argv[2]))) {
            std::cout << "refused" << std::endl;
            return 1;
        }
        std::cout << "locked" << std::endl;
        while (true)
            ::pause();
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << std::endl;
        return 1;
    }
}
