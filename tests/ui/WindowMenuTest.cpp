#include "MainWindowFixture.h"
#include "MenuFlags.h"
#include "ModalWatcher.h"

#include <QMenu>
#include <QToolButton>

namespace zorvane::test {
namespace {

class WindowMenuTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable({});
        openForm();
        showForm();
    }

    // Opens the window menu with its tool bar button, as a user does, and
    // chooses the entry with this text; returns the texts the menu showed.
    QStringList choose(const QString& text)
    {
        QStringList shown;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu) << "no window menu";
            QAction* chosen = nullptr;
            for (auto* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == text)
                    chosen = action;
            }
            ASSERT_TRUE(chosen) << text.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        });
        QTest::mouseClick(form->WindowMenuButton, Qt::LeftButton);
        return shown;
    }
};

TEST_F(WindowMenuTest, EndsWithAboutWhichShowsTheAboutBox)
{
    ModalWatcher about(ModalWatcher::clickButton("OK"));
    const auto shown = choose("&About");
    EXPECT_EQ(shown, (QStringList{"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-", "&Close\tAlt+F4",
                                  "&About"}))
        << "no separator before &About, and it comes once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return about.seen(); }));
    EXPECT_EQ(about.title(), "About");
}

TEST_F(WindowMenuTest, TheWindowsOwnEntriesReachTheWindow)
{
    ModalWatcher prompt(ModalWatcher::clickButton("&No"));
    choose("&Close\tAlt+F4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.seen(); }));
    EXPECT_EQ(prompt.text(), "Close Zorvane ?") << "Close goes through the close query";
    EXPECT_TRUE(form->isVisible());

    choose("Mi&nimize");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }));
}

TEST_F(WindowMenuTest, EntriesAreEnabledAsTheBorderAllows)
{
    QMap<QString, bool> enabled;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (auto* action : menu->actions())
            enabled[action->text()] = action->isEnabled();
        menu->close();
    });
    QTest::mouseClick(form->WindowMenuButton, Qt::LeftButton);
    EXPECT_FALSE(enabled["&Restore"]);
    EXPECT_TRUE(enabled["&Move"]);
    EXPECT_FALSE(enabled["&Size"]) << "fixed border";
    EXPECT_TRUE(enabled["Mi&nimize"]);
    EXPECT_FALSE(enabled["Ma&ximize"]) << "no maximize box";
    EXPECT_TRUE(enabled["&About"]);
}

}  // namespace
}  // namespace zorvane::test

namespace zorvane::test {
namespace {

TEST_F(WindowMenuTest, AltSpaceOpensItWhereTheWindowReceivesIt)
{
    bool opened = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        opened = menu && menu->objectName() == "WindowMenu";
        if (menu)
            menu->close();
    });
    QTest::keyClick(form.get(), Qt::Key_Space, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }));
}

}  // namespace
}  // namespace zorvane::test
