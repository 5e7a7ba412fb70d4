#include "QtPrinters.h"
#include "MessageBoxes.h"
#include "ModalWatcher.h"
#include "WindowFrame.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace zorvane::test {
namespace {

TEST(MessageBoxesTest, ErrorTextGetsAFullStopAfterCharactersAboveTheFullStop)
{
    const std::pair<QString, QString> cases[] = {
        {"Disk full", "Disk full."},     {"Error 42", "Error 42."},       {"Really?", "Really?."},
        {"Done.", "Done."},              {"Stop!", "Stop!"},              {"(see above)", "(see above)"},
        {"trailing ", "trailing "},      {"a-", "a-"},                    {"", ""},
        {"two\nlines", "two\nlines."},   {"ends in é", "ends in é."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(errorBoxText(message), shown) << message.toStdString();
}

TEST(MessageBoxesTest, ErrorBoxHasTheProgramsTitleAStopIconAndOneOkButton)
{
    QMessageBox::Icon icon{};
    int buttons = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        icon = box->icon();
        buttons = box->buttons().size();
        QTest::keyClick(box, Qt::Key_Return);
    });
    showErrorBox("Cannot perform this operation on a closed dataset");
    EXPECT_EQ(watcher.title(), "Zorvane");
    EXPECT_EQ(watcher.text(), "Cannot perform this operation on a closed dataset.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

// Each box's frame, at the size it comes to, centred on the screen (ctest also
// runs this in a real X server, without and with a window manager).
TEST(MessageBoxesTest, BoxesAreCentredOnTheScreenByTheirFinalSize)
{
    const QString longText = QString("The technote table cannot be opened: ").repeated(12) + "File: /tmp/Notebin.DB";
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"prompt", [] { confirm("Close Zorvane ?"); }},
        {"short error", [] { showErrorBox("Disk full"); }},
        {"long error", [&] { showErrorBox(longText); }},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame as the window manager, if any, has it now.
    const auto frameOf = [](QWidget* box) { return box->geometry().marginsAdded(windowFrameMargins(*box)); };
    for (const auto& [name, show] : boxes) {
        SCOPED_TRACE(name);
        QRect frame;
        ModalWatcher watcher([&](QWidget* box) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            // The frame may still change once shown (a window manager's decorations).
            static_cast<void>(QTest::qWaitFor([&] { return frameOf(box).center() == screen.center(); }, 2000));
            frame = frameOf(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        show();
        ASSERT_TRUE(watcher.seen());
        EXPECT_EQ(frame.center(), screen.center())
            << "frame at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height();
        EXPECT_LE(frame.width(), screen.width() / 2 + 200) << "the text wraps";
    }
}

struct PromptAnswer {
    const char* name;
    std::function<void(QWidget*)> answer;
    bool confirmed;
};

TEST(MessageBoxesTest, OnlyYesConfirms)
{
    const PromptAnswer answers[] = {
        {"Enter", ModalWatcher::pressKey(Qt::Key_Return), true},
        {"Yes button", ModalWatcher::clickButton("&Yes"), true},
        {"No button", ModalWatcher::clickButton("&No"), false},
        {"Escape", ModalWatcher::pressKey(Qt::Key_Escape), false},
        {"close box", [](QWidget* modal) { modal->close(); }, false},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        QMessageBox::Icon icon{};
        QString buttons;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            icon = box->icon();
            for (auto* button : box->buttons())
                buttons += button->text() + ";";
            answer.answer(modal);
        });
        EXPECT_EQ(confirm("Close Zorvane ?"), answer.confirmed);
        EXPECT_EQ(watcher.title(), "Confirm");
        EXPECT_EQ(watcher.text(), "Close Zorvane ?");
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_TRUE(buttons.contains("&Yes") && buttons.contains("&No"));
    }
}

// "&Yes" then "&No", whatever order the desktop's theme gives dialog buttons
// (ctest runs this under XDG_CURRENT_DESKTOP=GNOME as well, whose order is No, Yes).
TEST(MessageBoxesTest, YesStandsBeforeNo)
{
    int yes = -1;
    int no = -1;
    ModalWatcher watcher([&](QWidget* modal) {
        QApplication::processEvents();  // laid out
        for (auto* button : qobject_cast<QMessageBox*>(modal)->buttons()) {
            const int x = button->mapTo(modal, QPoint(0, 0)).x();
            (button->text() == "&Yes" ? yes : no) = x;
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    confirm("Delete TOPIC");
    ASSERT_GE(yes, 0);
    EXPECT_LT(yes, no) << "desktop: " << qgetenv("XDG_CURRENT_DESKTOP").toStdString();
}

}  // namespace
}  // namespace zorvane::test
