#include "FormParts.h"
#include "MainWindowFixture.h"
#include "StatusText.h"
#include "ModalWatcher.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace zorvane::test {
namespace {

class MainWindowLayoutTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable(technotes({"ALPHA", "BRAVO"}));
        openForm();
    }
    // Sizes the window so that its frame, not its client area, is `width` wide.
    void setOuterWidth(int width, int height = 570)
    {
        const int frame = form->frameGeometry().width() - form->width();
        form->setFixedSize(width - frame, height);
        ASSERT_EQ(form->frameGeometry().width(), width);
    }
};

TEST_F(MainWindowLayoutTest, StartsAtTheScreensCornerAsWideAsTheScreenAnd30PixelsLessHigh)
{
    showForm();
    const auto screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form->frameGeometry(), QRect(0, 0, screen.width(), screen.height() - 30));
    EXPECT_EQ(form->windowTitle(), "Zorvane");
    EXPECT_EQ(form->PageControl->currentWidget(), form->Index);
    EXPECT_TRUE(form->Table.active());
    EXPECT_EQ(form->Table.path(), path);
}

// FormResize from the window's outer width W and the pages' height P.
TEST_F(MainWindowLayoutTest, LaysThePagesOutFromTheOuterWidthAndPageHeight)
{
    showForm();
    for (int width : {800, 1024, 1280, 1920}) {
        SCOPED_TRACE(width);
        setOuterWidth(width);
        const int pages = form->PageControl->height();
        EXPECT_EQ(form->Information->geometry(), QRect(16, 128, width - 40, pages - 160));
        EXPECT_EQ(form->DBIndex->geometry(), QRect(8, 24, width - 32, pages - 56));
        EXPECT_EQ(form->DBIndex->columnWidth(0), 108);
        EXPECT_EQ(form->DBIndex->columnWidth(1), width - 32 - 365);
        EXPECT_EQ(form->DBIndex->columnWidth(2), 91);
        EXPECT_EQ(form->DBIndex->columnWidth(3), 129);
        auto* header = form->HeaderControl;
        EXPECT_EQ(header->geometry(), QRect(8, 8, width - 52, 17));
        EXPECT_EQ(header->sectionSize(0), 108);
        EXPECT_EQ(header->sectionSize(1), width - 397);
        EXPECT_EQ(header->sectionSize(2), 91);
        EXPECT_EQ(header->sectionSize(3), 146);
        EXPECT_EQ(header->length(), header->width());
    }
}

TEST_F(MainWindowLayoutTest, TheExamplesScreens)
{
    struct Example {
        int screen, grid, topic, header, memo;
    };
    showForm();
    for (const auto& e : {Example{800, 768, 403, 748, 760}, Example{1024, 992, 627, 972, 984}}) {
        setOuterWidth(e.screen, 500);
        EXPECT_EQ(form->DBIndex->width(), e.grid);
        EXPECT_EQ(form->DBIndex->columnWidth(1), e.topic);
        EXPECT_EQ(form->HeaderControl->width(), e.header);
        EXPECT_EQ(form->Information->width(), e.memo);
    }
}

TEST_F(MainWindowLayoutTest, ToolBarHasItsFifteenControlsInOrderAfterTheWindowMenuButton)
{
    struct Control {
        const char* name;
        const char* hint;  // nullptr for a separator
    };
    const Control expected[] = {
        {"NewToolButton", "Add new technote"},
        {"DeleteToolButton", "Delete current technote"},
        {"SaveToolButton", "Save current technote"},
        {"ToolButton2", nullptr},
        {"ToolButton3", "Extract current technote to file"},
        {"PrintToolButton", "Print current technote"},
        {"ToolButton1", nullptr},
        {"SearchToolButton", "Search"},
        {"ToolButton4", nullptr},
        {"AboutToolButton", "About"},
        {"ToolButton5", nullptr},
        {"CloseToolButton", "Close"},
        {"ToolButton6", nullptr},
        {"ToolButton7", "Previous technote in table"},
        {"ToolButton8", "Next technote in table"},
    };
    auto actions = form->ToolBar->actions();
    ASSERT_EQ(actions.size(), std::size(expected) + 1);
    EXPECT_EQ(form->ToolBar->widgetForAction(actions.takeFirst()), form->WindowMenuButton);
    for (int i = 0; i < actions.size(); ++i) {
        auto* widget = form->ToolBar->widgetForAction(actions[i]);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(widget->objectName(), expected[i].name);
        if (expected[i].hint) {
            auto* button = qobject_cast<QToolButton*>(widget);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->toolTip(), expected[i].hint);
            EXPECT_EQ(button->size(), QSize(23, 23));
            EXPECT_FALSE(button->icon().isNull());
        } else {
            EXPECT_EQ(widget->width(), 8);
        }
    }
    EXPECT_EQ(form->ToolbarImageList.size(), 11);
    EXPECT_EQ(form->ToolBar->height(), 30);
}

TEST_F(MainWindowLayoutTest, MenuBarHasItsItemsCaptionsAndShortcuts)
{
    const auto bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1]->text(), "&Search");
    EXPECT_EQ(bar[1]->menu(), nullptr) << "the menu-bar entry is itself the command";
    EXPECT_EQ(bar[2]->text(), "&Help");
    struct Item {
        const char* caption;
        const char* shortcut;
    };
    const Item file[] = {{"&New technote", "Ctrl+N"}, {"&Delete technote", "Ctrl+D"}, {"&Save technote", "Ctrl+S"},
                         {"", ""},                    {"&Extract technote", ""},     {"&Print", "Ctrl+P"},
                         {"", ""},                    {"&Close", ""}};
    const auto items = form->File1->actions();
    ASSERT_EQ(items.size(), std::size(file));
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->isSeparator(), QString(file[i].caption).isEmpty());
        EXPECT_EQ(items[i]->text(), file[i].caption);
        EXPECT_EQ(items[i]->shortcut().toString(), file[i].shortcut);
    }
    ASSERT_EQ(form->Help1->actions().size(), 1);
    EXPECT_EQ(form->About1->text(), "&About...");
}

TEST_F(MainWindowLayoutTest, IndexPageHasTheHeaderStripAndAReadOnlyGrid)
{
    EXPECT_EQ(form->PageControl->tabText(0), "Index");
    EXPECT_EQ(form->PageControl->tabText(1), "TechNote");
    QStringList titles;
    for (int section = 0; section < 4; ++section)
        titles << form->HeaderControl->model()->headerData(section, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Category", "Title", "Delphi Version", "Technote Source"}));
    auto* grid = form->DBIndex;
    EXPECT_TRUE(grid->horizontalHeader()->isHidden()) << "no title row";
    EXPECT_TRUE(grid->verticalHeader()->isHidden()) << "no indicator column";
    EXPECT_FALSE(grid->showGrid());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid->tabKeyNavigation());
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    ASSERT_EQ(grid->model()->columnCount(), 4);
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 1)).toString(), "BRAVO");
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), "GENERAL");
}

TEST_F(MainWindowLayoutTest, TechNotePageHasItsLabelsEditsComboBoxesAndMemo)
{
    struct Labelled {
        QLabel* label;
        const char* caption;
        QPoint at;
        QWidget* control;
        QRect geometry;
    };
    const Labelled expected[] = {
        {form->Label1, "To&pic : ", {8, 8}, form->Topic, {16, 24, 289, 21}},
        {form->Label3, "Delphi &Version :", {320, 8}, form->DelphiVersion, {328, 24, 49, 21}},
        {form->Label2, "&Category :", {8, 56}, form->Category, {16, 72, 297, 21}},
        {form->Label4, "Technote Source/&Author :", {320, 56}, form->TechnoteSource, {328, 72, 289, 21}},
        {form->Label5, "T&echnote :", {8, 104}, form->Information, form->Information->geometry()},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.label->text(), e.caption);
        EXPECT_EQ(e.label->pos(), e.at);
        EXPECT_EQ(e.label->buddy(), e.control);
        EXPECT_EQ(e.control->geometry(), e.geometry);
        EXPECT_EQ(e.control->parentWidget(), form->TechNote);
    }
    for (auto* box : {form->Category, form->DelphiVersion}) {
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->maxVisibleItems(), 8);
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    }
    EXPECT_EQ(form->Category->count(), 38);
    EXPECT_EQ(form->Category->itemText(0), "ACTIVEX");
    EXPECT_EQ(form->Category->itemText(37), "WINDOWS HELP");
    QStringList versions;
    for (int i = 0; i < form->DelphiVersion->count(); ++i)
        versions << form->DelphiVersion->itemText(i);
    EXPECT_EQ(versions, (QStringList{"1.0", "2.0", "3.0", "All"}));
    EXPECT_EQ(form->Category->lineEdit()->maxLength(), 40) << "no longer than the field";
    EXPECT_EQ(form->DelphiVersion->lineEdit()->maxLength(), 16);
    for (auto [edit, width] : {std::pair{form->Topic, 128}, std::pair{form->TechnoteSource, 64}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString(width + 2, 'X'));
        EXPECT_EQ(edit->text(), QString(width, 'X')) << "no longer than the field";
    }
    EXPECT_EQ(form->Information->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->Information->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->Information->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->Information->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->Information->font().pointSize(), 9);
    EXPECT_EQ(form->font().pointSize(), 8);
}

TEST_F(MainWindowLayoutTest, TabOrderOfTheTechNotePage)
{
    showForm();
    showPage(form->TechNote);
    form->Topic->setFocus();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (auto& name : order) {
        if (name.isEmpty())
            name = "(combo edit)";
    }
    EXPECT_EQ(order, (QStringList{"Topic", "DelphiVersion", "Category", "TechnoteSource", "Information"}));
}

TEST_F(MainWindowLayoutTest, LabelAcceleratorsFocusTheirControlOnlyOnTheShownPage)
{
    showForm();
    form->DBIndex->setFocus();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->DBIndex) << "Alt+C on the Index page";
    showPage(form->TechNote);
    QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(form->Category->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == form->Category);
    QTest::keyClick(form.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Information);
}

TEST_F(MainWindowLayoutTest, StatusLineShowsItsStartTextsUntilTheFirstTick)
{
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count :");
    EXPECT_EQ(form->StatusPanel1->text(), "System Date/Time :");
    EXPECT_EQ(form->StatusPanel0->width(), 150);
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_TRUE(form->Timer1->isActive());
    form->Timer1Timer();
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count : 2");
    EXPECT_TRUE(form->StatusPanel1->text().startsWith("System Date/Time : "));
    probe.execute("DELETE FROM Notebin");
    form->Timer1Timer();
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count : 0");
}

// The count's panel is 150 pixels wide: whatever it says must fit whole, up
// to the millions of technotes the program is made for.
TEST_F(MainWindowLayoutTest, TheCountPanelShowsEachOfItsTextsWhole)
{
    const auto* panel = form->StatusPanel0;
    const int room = panel->contentsRect().width() - 2 * panel->margin();
    for (const auto& text : {technoteCountUnavailableText(), technoteCountText(9999999), technoteCountText(-1)}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(text), room);
    }
}

TEST(AcceleratorTest, ALabelThatNamesNoControlStillShowsItsLetterUnderlined)
{
    struct Case {
        QString caption;
        bool underline;
        QString shown;
    };
    const Case cases[] = {
        {"Delphi &Version :", true, "Delphi <u>V</u>ersion :"},
        {"Delphi &Version :", false, "Delphi Version :"},
        {"Fish && &Chips <b>", true, "Fish &amp; <u>C</u>hips &lt;b&gt;"},
        {"No accelerator", true, "No accelerator"},
        {"Trailing &", true, "Trailing &amp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(acceleratorAsRichText(c.caption, c.underline), c.shown);
    }
}

}  // namespace
}  // namespace zorvane::test
