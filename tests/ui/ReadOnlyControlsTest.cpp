#include "Application.h"
#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "WithoutRoot.h"

#include <filesystem>

namespace zorvane::test {
namespace {

class ReadOnlyControlsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(::geteuid(), 0u) << "file permissions do not bind root";
        createTable(technotes({"ALPHA"}));
        std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
        openForm();
        showForm();
    }
};

TEST_F(ReadOnlyControlsTest, KeysChangeNothingAndShowNoMessage)
{
    ASSERT_TRUE(form->Table.readOnly());
    ModalWatcher watcher(ModalWatcher::clickButton("OK"));
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "XYZ");
    QTest::keyClick(form->Topic, Qt::Key_Backspace);
    form->Information->setFocus();
    QTest::keyClick(form->Information, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->Topic->text(), "ALPHA");
    EXPECT_EQ(form->Information->toPlainText(), "Body of ALPHA");
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_FALSE(watcher.seen());
}

}  // namespace
}  // namespace zorvane::test

int main(int argc, char** argv)
{
    return zorvane::test::runWithoutRoot([&] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        zorvane::Application application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
