// Widget tests run on Qt's offscreen platform, under the program's own
// application object, so failures reach the error box as in the program.
// A test during which code other than SQLite and the record lock opened a
// table's file fails too.
#include "Application.h"
#include "ForeignOpens.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

class ForeignOpenReport : public ::testing::EmptyTestEventListener {
public:
    bool found() const { return found_; }

private:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (const auto& open : zorvane::test::ForeignOpens::take()) {
            found_ = true;
            std::cerr << test.test_suite_name() << '.' << test.name() << ": a table's file was " << open << '\n';
        }
    }

    bool found_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zorvane::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    auto* report = new ForeignOpenReport;
    ::testing::UnitTest::GetInstance()->listeners().Append(report);
    const int result = RUN_ALL_TESTS();
    return report->found() ? 1 : result;
}
