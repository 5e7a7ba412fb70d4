#include "MainWindowFixture.h"
#include "ModalWatcher.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace zorvane::test {
namespace {

class AboutBoxTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable({});
        openForm();
        showForm();
    }
};

TEST_F(AboutBoxTest, ShowsTheProgramsNameAndVersion)
{
    EXPECT_EQ(AboutBox->windowTitle(), "About");
    EXPECT_EQ(AboutBox->size(), QSize(323, 276));
    EXPECT_EQ(AboutBox->Panel1->geometry(), QRect(8, 8, 305, 233));
    EXPECT_EQ(AboutBox->ProgramIcon->geometry(), QRect(8, 8, 32, 32));
    EXPECT_EQ(AboutBox->ProductName->text(), "Zorvane");
    EXPECT_EQ(AboutBox->ProductName->pos(), QPoint(56, 16));
    EXPECT_EQ(AboutBox->Version->text(), "Version 1.00.000");
    EXPECT_EQ(AboutBox->Version->pos(), QPoint(56, 40));
    EXPECT_EQ(AboutBox->Panel1->findChildren<QLabel*>().size(), 9) << "icon, name, version and six lines";
    EXPECT_EQ(AboutBox->OKButton->geometry(), QRect(124, 248, 75, 25));
    EXPECT_TRUE(AboutBox->OKButton->isDefault());
}

TEST_F(AboutBoxTest, EnterClosesItEscapeDoesNot)
{
    int escapesSurvived = 0;
    ModalWatcher watcher([&](QWidget* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        escapesSurvived += box->isVisible();
        QTest::keyClick(box, Qt::Key_Return);
    });
    form->About1Click();
    EXPECT_EQ(watcher.title(), "About");
    EXPECT_EQ(escapesSurvived, 1);
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(AboutBoxTest, ComesBackWhereItWasMoved)
{
    QPoint first;
    ModalWatcher watcher([&](QWidget* box) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));  // on screen, where a user can move it
        first = box->pos();
        box->move(first + QPoint(37, 21));
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    });
    form->AboutToolButton->click();
    const auto screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(first.x() + AboutBox->frameGeometry().width() / 2, screen.center().x(), 2) << "centred at first";
    QPoint second;
    ModalWatcher again([&](QWidget* box) {
        second = box->pos();
        QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    });
    form->About1->trigger();
    EXPECT_EQ(second, first + QPoint(37, 21));
}

}  // namespace
}  // namespace zorvane::test
