// main() of the test programs that mount filesystems of their own: they run
// in a mount namespace of their own, and are skipped where none can be had.
#include "PrivateMounts.h"

#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const auto reason = zorvane::test::enterPrivateMounts(); !reason.empty()) {
        std::cerr << "skipped: " << reason << '\n';
        return zorvane::test::skippedExitCode;
    }
    return RUN_ALL_TESTS();
}
