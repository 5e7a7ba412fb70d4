#include "MenuFlags.h"
#include "ShortCut.h"
#include "TForm.h"
#include "TKolSystemMenu.h"
#include "WindowsMenuApi.h"

#include <gtest/gtest.h>

#include <memory>

namespace zorvane::sysmenu {
namespace {

// A fixed-border window with a minimize box, the main window's kind, owning a
// popup menu and the merger; the application's handler starts empty.
class SystemMenuTest : public ::testing::Test {
protected:
    TForm window{nullptr, {false, true, false}};
    TPopupMenu* popup = new TPopupMenu(&window);
    std::vector<std::string> clicks;
    const std::size_t standardEntries = window.systemMenu().entries().size();

    void SetUp() override { applicationMessages().SetOnMessage(nullptr); }
    void TearDown() override
    {
        setVersionSource([] { return 0x0Au; });
        applicationMessages().SetOnMessage(nullptr);
    }

    TMenuItem* add(TMenuItem& parent, const std::string& caption)
    {
        auto* item = parent.Add(std::make_unique<TMenuItem>());
        item->Caption = caption;
        item->OnClick = [this, caption] { clicks.push_back(caption); };
        return item;
    }
    // The entries the merge added at the end of the standard ones.
    std::vector<MenuEntry> added() const
    {
        const auto& all = window.systemMenu().entries();
        return {all.begin() + static_cast<long>(standardEntries), all.end()};
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& entry : window.systemMenu().entries())
            result.push_back(entry.text);
        return result;
    }
    static Message sysCommand(std::uint32_t command) { return {WM_SYSCOMMAND, command, 0}; }
};

TEST_F(SystemMenuTest, CreateAppendsByDefaultAndHasNoMenu)
{
    TKolSystemMenu merger(&window);
    EXPECT_EQ(merger.Position(), -1);
    EXPECT_EQ(merger.PopupMenu(), nullptr);
}

TEST_F(SystemMenuTest, PositionMinusOneAppendsInThePopupsOrder)
{
    add(popup->Items, "&About");
    add(popup->Items, "&Help");
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPopupMenu(popup);
    const auto entries = added();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "&About");
    EXPECT_EQ(entries[0].id, popup->Items.Items(0)->Command());
    EXPECT_EQ(entries[1].text, "&Help");
    EXPECT_EQ(texts().at(standardEntries - 1), "&Close\tAlt+F4") << "no separator of ours before them";
}

TEST_F(SystemMenuTest, PositionZeroPutsThemOnTopInTheSameOrder)
{
    add(popup->Items, "First");
    add(popup->Items, "Second");
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPosition(0);  // nothing to merge yet
    merger->SetPopupMenu(popup);
    EXPECT_EQ(texts().at(0), "First");
    EXPECT_EQ(texts().at(1), "Second");
    EXPECT_EQ(texts().at(2), "&Restore");
}

TEST_F(SystemMenuTest, AHiddenItemKeepsItsIndex)
{
    add(popup->Items, "One");
    add(popup->Items, "Hidden")->Visible = false;
    add(popup->Items, "Three");
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPosition(2);
    merger->SetPopupMenu(popup);
    const auto all = texts();
    EXPECT_EQ(all.at(2), "One");
    EXPECT_EQ(all.at(3), "&Size") << "the standard entry that was at 2 moved down by one";
    EXPECT_EQ(all.at(4), "Three") << "position n + 2";
    EXPECT_EQ(std::count(all.begin(), all.end(), "Hidden"), 0);
}

TEST_F(SystemMenuTest, EntriesCarryTheItemsTypeAndState)
{
    add(popup->Items, "-");
    add(popup->Items, "&Print")->ShortCut = scCtrl | 'P';
    auto* parent = add(popup->Items, "&More");
    parent->ShortCut = scCtrl | 'M';
    add(*parent, "Sub &one");
    add(popup->Items, "Off")->Enabled = false;
    add(popup->Items, "On")->Checked = true;
    auto* both = add(popup->Items, "Radio default");
    both->RadioItem = true;
    both->Default = true;
    add(popup->Items, "Column")->Break = TMenuBreak::mbBarBreak;
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPopupMenu(popup);
    const auto entries = added();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].type, MFT_SEPARATOR);
    EXPECT_EQ(entries[1].text, "&Print\tCtrl+P");
    EXPECT_EQ(entries[2].text, "&More") << "a sub-menu entry has no shortcut text";
    ASSERT_NE(entries[2].subMenu, nullptr);
    EXPECT_EQ(entries[2].subMenu->entries().at(0).text, "Sub &one");
    EXPECT_EQ(entries[3].state, MFS_DISABLED);
    EXPECT_EQ(entries[4].state, MFS_CHECKED);
    EXPECT_EQ(entries[5].type, MFT_RADIOCHECK);
    EXPECT_EQ(entries[5].state, MFS_DEFAULT);
    EXPECT_EQ(entries[6].type, MFT_MENUBARBREAK);
}

TEST_F(SystemMenuTest, TheNewerCallGetsTheStructureFilledAsTheSystemExpects)
{
    auto* item = add(popup->Items, "&About");
    item->Checked = true;
    auto* merger = new TKolSystemMenu(&window);
    const auto before = insertedMenuItemInfos().size();
    merger->SetPopupMenu(popup);
    ASSERT_EQ(insertedMenuItemInfos().size(), before + 1);
    const auto& info = insertedMenuItemInfos().back();
    EXPECT_EQ(info.cbSize, 44u);
    EXPECT_EQ(info.fMask, 63u);
    EXPECT_EQ(info.fType, 0u);
    EXPECT_EQ(info.fState, MFS_CHECKED);
    EXPECT_EQ(info.wID, item->Command());
    EXPECT_EQ(info.hSubMenu, nullptr);
    EXPECT_EQ(info.hbmpChecked, nullptr);
    EXPECT_EQ(info.hbmpUnchecked, nullptr);
    EXPECT_EQ(info.dwTypeData, "&About");
}

TEST_F(SystemMenuTest, BeforeVersionFourTheOlderCallHasNoRadioOrDefaultBits)
{
    setVersionSource([] { return 0x0303u; });  // major version 3
    auto* both = add(popup->Items, "Radio default");
    both->RadioItem = true;
    both->Default = true;
    both->Checked = true;
    auto* parent = add(popup->Items, "Parent");
    add(*parent, "Child");
    auto* merger = new TKolSystemMenu(&window);
    const auto newerCalls = insertedMenuItemInfos().size();
    merger->SetPopupMenu(popup);
    EXPECT_EQ(insertedMenuItemInfos().size(), newerCalls) << "the older call only";
    const auto entries = added();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, 0u);
    EXPECT_EQ(entries[0].state, MFS_CHECKED);
    EXPECT_EQ(entries[0].id, both->Command());
    EXPECT_EQ(entries[1].subMenu, parent->Handle()) << "MF_POPUP with the sub-menu as id";
}

TEST_F(SystemMenuTest, WritingTheSameMenuAgainMergesOnceAnotherMenuAddsNoMenuRemovesNothing)
{
    add(popup->Items, "First menu");
    auto* other = new TPopupMenu(&window);
    add(other->Items, "Second menu");
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPopupMenu(popup);
    merger->SetPopupMenu(popup);
    EXPECT_EQ(added().size(), 1u);
    merger->SetPopupMenu(other);
    merger->SetPopupMenu(nullptr);
    const auto entries = added();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "First menu");
    EXPECT_EQ(entries[1].text, "Second menu");
}

TEST_F(SystemMenuTest, AnOwnerThatIsNotAFormIsAnInvalidTypecastAndTheValueStays)
{
    add(popup->Items, "&About");
    TComponent notAForm(nullptr);
    auto* merger = new TKolSystemMenu(&notAForm);
    try {
        merger->SetPopupMenu(popup);
        FAIL() << "merged";
    } catch (const EInvalidCast& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid class typecast");
    }
    EXPECT_EQ(merger->PopupMenu(), popup);
    EXPECT_THROW(merger->SetPosition(3), EInvalidCast);
    EXPECT_EQ(merger->Position(), 3);
    EXPECT_TRUE(added().empty());
}

TEST_F(SystemMenuTest, InTheDesignerNothingIsMerged)
{
    add(popup->Items, "&About");
    auto* merger = new TKolSystemMenu(&window);
    merger->SetDesigning(true);
    merger->SetPopupMenu(popup);
    EXPECT_TRUE(added().empty());
}

class MessageHookTest : public SystemMenuTest {
protected:
    TKolSystemMenu* loadedMerger()
    {
        auto* merger = new TKolSystemMenu(&window);
        merger->LoadFromDescription([&] { merger->SetPopupMenu(popup); });
        return merger;
    }
    bool send(Message message) { return applicationMessages().preview(message); }
};

TEST_F(MessageHookTest, ASystemCommandClicksTheItemWithItsNumberAndStillReachesTheWindow)
{
    auto* about = add(popup->Items, "&About");
    auto* more = add(popup->Items, "More");
    auto* deep = add(*add(*more, "Level two"), "Deep");
    loadedMerger();
    EXPECT_FALSE(send(sysCommand(about->Command())));
    EXPECT_FALSE(send(sysCommand(deep->Command() | 0xABCD0000u))) << "only the low 16 bits count";
    EXPECT_FALSE(send(sysCommand(SC_CLOSE)));
    EXPECT_FALSE(send({0x0100, about->Command(), 0})) << "not a system command";
    EXPECT_EQ(clicks, (std::vector<std::string>{"&About", "Deep"}));
}

TEST_F(MessageHookTest, ADisabledItemIsNotClicked)
{
    auto* off = add(popup->Items, "Off");
    off->Enabled = false;
    loadedMerger();
    send(sysCommand(off->Command()));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(MessageHookTest, TheSavedHandlerRunsFirstAndIsPutBackOnDestruction)
{
    auto* about = add(popup->Items, "&About");
    std::vector<std::string> order;
    bool handleIt = false;
    MessageEvent previous = [&](Message&, bool& handled) {
        order.push_back("saved");
        handled = handleIt;
    };
    applicationMessages().SetOnMessage(previous);
    about->OnClick = [&] { order.push_back("click"); };
    auto* merger = loadedMerger();
    send(sysCommand(about->Command()));
    EXPECT_EQ(order, (std::vector<std::string>{"saved", "click"}));

    handleIt = true;
    order.clear();
    EXPECT_TRUE(send(sysCommand(about->Command())));
    EXPECT_EQ(order, std::vector<std::string>{"saved"}) << "handled by the saved handler: no click";

    delete merger;
    order.clear();
    send(sysCommand(about->Command()));
    EXPECT_EQ(order, std::vector<std::string>{"saved"}) << "the saved handler is back, alone";
}

TEST_F(MessageHookTest, AComponentMadeByCodeMergesButHooksNothing)
{
    auto* about = add(popup->Items, "&About");
    bool installedByOthers = false;
    applicationMessages().SetOnMessage([&](Message&, bool&) { installedByOthers = true; });
    auto* merger = new TKolSystemMenu(&window);
    merger->SetPopupMenu(popup);
    EXPECT_EQ(added().size(), 1u) << "the entry is there";
    send(sysCommand(about->Command()));
    EXPECT_TRUE(clicks.empty()) << "but choosing it does nothing";
    delete merger;
    installedByOthers = false;
    send(sysCommand(about->Command()));
    EXPECT_TRUE(installedByOthers) << "its destruction left the other handler in place";
}

TEST(ShortCutTest, TextOfShortcuts)
{
    const std::pair<std::uint16_t, const char*> cases[] = {
        {scCtrl | 'N', "Ctrl+N"},       {scShift | scCtrl | 'S', "Shift+Ctrl+S"}, {scAlt | 0x73, "Alt+F4"},
        {0x2E, "Del"},                  {scCtrl | 0x0D, "Ctrl+Enter"},           {scShift | '5', "Shift+5"},
    };
    for (const auto& [shortCut, text] : cases)
        EXPECT_EQ(ShortCutToText(shortCut), text);
}

TEST(WindowMenuTest, StandardEntriesFollowTheBorderAndTheWindowsState)
{
    TForm fixed(nullptr, {false, true, false});
    auto enabled = [&](std::uint32_t id) { return (fixed.systemMenu().find(id)->state & MFS_DISABLED) == 0; };
    EXPECT_FALSE(enabled(SC_RESTORE));
    EXPECT_TRUE(enabled(SC_MOVE));
    EXPECT_FALSE(enabled(SC_SIZE)) << "fixed border";
    EXPECT_TRUE(enabled(SC_MINIMIZE));
    EXPECT_FALSE(enabled(SC_MAXIMIZE)) << "no maximize box";
    EXPECT_TRUE(enabled(SC_CLOSE));
    fixed.updateSystemMenu(WindowShowState::Minimized);
    EXPECT_TRUE(enabled(SC_RESTORE));
    EXPECT_FALSE(enabled(SC_MINIMIZE));
}

}  // namespace
}  // namespace zorvane::sysmenu
