// notebin: makes, checks, fills and exports Zorvane's technote table files.
#include "NotebinCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return zorvane::notebin::runCommand(arguments, std::cout, std::cerr);
}
