#include "MainWindowFixture.h"
#include "ModalWatcher.h"

namespace zorvane::test {
namespace {

class PrintCommandTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qEnvironmentVariableIsEmpty("CUPS_SERVER")) << "these tests want no spooler";
        createTable({});
        openForm();
        showForm();
    }
};

TEST_F(PrintCommandTest, WithoutAnyPrinterPrintReportsThatThereIsNoDefaultPrinter)
{
    ModalWatcher box(ModalWatcher::pressKey(Qt::Key_Return));
    guarded(&TfrmMain::Print1Click);
    EXPECT_EQ(box.title(), "Zorvane");
    EXPECT_EQ(box.text(), "There is no default printer currently selected.");
}

}  // namespace
}  // namespace zorvane::test
