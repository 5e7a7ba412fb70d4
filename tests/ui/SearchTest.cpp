#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include <filesystem>

namespace zorvane::test {
namespace {

class SearchTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable({{"DATABASE", "TQUERY PARAMETERS", "2.0", "TEAM", "q"},
                     {"FORMS", "CENTRE A FORM", "All", "TEAM", "f"},
                     {"DATABASE", "TTABLE RANGES", "1.0", "DESK", "t"},
                     {"STRINGS", "FORMAT AND STRINGS", "3.0", "TEAM", "s"}});
        openForm();
        openSearchWindows();
        showForm();
    }

    // Answers the dialog (types `text`, presses Search), then the result
    // window with `inResult` and an error box with `inError`. The windows
    // nest, so each level has a watcher of its own.
    void search(const QString& text, const std::function<void(TfrmResult*)>& inResult,
                const std::function<void(QWidget*)>& inError = ModalWatcher::pressKey(Qt::Key_Return))
    {
        ModalWatcher dialog([&](QWidget* modal) {
            ASSERT_EQ(modal, frmSearch);
            frmSearch->SearchText->selectAll();
            QTest::keyClicks(frmSearch->SearchText, text);
            ModalWatcher nested([&](QWidget* inner) {
                if (inner == frmResult)
                    inResult(frmResult);
                else if (inner != frmSearch)
                    inError(inner);
            });
            nested.keepAnswering();
            QTest::mouseClick(frmSearch->SearchBitBtn, Qt::LeftButton);
        });
        form->Search1Click();
    }

    static void pressEscape(QWidget* control) { QTest::keyClick(control, Qt::Key_Escape); }
};

TEST_F(SearchTest, DialogHasItsControls)
{
    EXPECT_EQ(frmSearch->windowTitle(), "SQL Search");
    EXPECT_EQ(frmSearch->size(), QSize(348, 113));
    EXPECT_EQ(frmSearch->Search->title(), "&Text to search for :");
    EXPECT_EQ(frmSearch->Search->geometry(), QRect(8, 8, 329, 65));
    EXPECT_EQ(frmSearch->SearchText->geometry(), QRect(16, 24, 297, 21));
    EXPECT_EQ(frmSearch->SearchText->toolTip(), "Text to search for in topics");
    struct Button {
        QPushButton* button;
        const char* caption;
        const char* hint;
        QRect geometry;
    };
    for (const auto& b : {Button{frmSearch->SearchBitBtn, "Searc&h", "Begin search", {168, 80, 83, 25}},
                          Button{frmSearch->CancelBitBtn, "Ca&ncel", "Cancel search", {256, 80, 83, 25}}}) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_EQ(b.button->geometry(), b.geometry);
        EXPECT_FALSE(b.button->icon().isNull()) << "a glyph";
    }
    EXPECT_TRUE(frmSearch->SearchBitBtn->isDefault());
}

TEST_F(SearchTest, SearchFromTheMenuFindsTopicsAndStacksTheWindows)
{
    QString caption;
    bool dialogBehind = false;
    int rows = 0;
    search("string", [&](TfrmResult* result) {
        caption = result->windowTitle();
        // A window manager keeps a window above the one it is transient for.
        dialogBehind = frmSearch->isVisible() && QApplication::activeModalWidget() == result &&
                       result->windowHandle()->transientParent() == frmSearch->windowHandle();
        rows = result->DBIndex->model()->rowCount();
        pressEscape(result->DBIndex);
    });
    EXPECT_EQ(caption, "Search Result - 1 Technote(s) found");
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(dialogBehind);
    EXPECT_FALSE(frmSearch->isVisible()) << "the dialog closed right after the result window";
    EXPECT_FALSE(frmResult->Query.active()) << "closing the result window closed its query";
    EXPECT_EQ(frmSearch->SearchText->text(), "STRING") << "upper case, and kept for the next search";
}

TEST_F(SearchTest, TheSearchTextIsUpperCasedAsTypedOrPasted)
{
    frmSearch->SearchText->clear();
    QTest::keyClicks(frmSearch->SearchText, "abc");
    QApplication::clipboard()->setText("pasted");
    QTest::keyClick(frmSearch->SearchText, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frmSearch->SearchText->text(), "ABCPASTED");
}

TEST_F(SearchTest, CancelEscapeAndTheCloseBoxRunNoQuery)
{
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Cancel", [](QWidget*) { QTest::mouseClick(frmSearch->CancelBitBtn, Qt::LeftButton); }},
        {"Escape", [](QWidget*) { QTest::keyClick(frmSearch->SearchText, Qt::Key_Escape); }},
        {"close box", [](QWidget* modal) { modal->close(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        int modals = 0;
        ModalWatcher watcher([&](QWidget* modal) {
            ++modals;
            QTest::keyClicks(frmSearch->SearchText, "FORM");
            way(modal);
        });
        form->SearchToolButton->click();
        EXPECT_EQ(modals, 1);
        EXPECT_FALSE(frmSearch->isVisible());
        EXPECT_EQ(frmResult->windowTitle(), "Search Result") << "no search ran";
    }
}

TEST_F(SearchTest, TheTextReachesTheQueryAsItIs)
{
    probe.execute("INSERT INTO Notebin (Topic) VALUES ('IT''S; A: \"QUOTED\" \\ PATH 100%'), (' SPACED '), "
                  "('ÜBER ÉCOLE'), ('日本語のノート'), (NULL), ('A_C'), ('ABC')");
    const std::pair<QString, int> cases[] = {
        {"", 10},           {"FORM", 2},       {"'", 1},        {"; A:", 1},      {"\"QUOTED\"", 1},
        {"\\", 1},          {"100%", 1},       {"A_C", 2},      {"A%C", 3},       {" SPACED ", 1},
        {"SPACED  ", 0},    {"ÜBER", 1},       {"本語", 1},     {"NOTHING", 0},   {"'; DROP TABLE Notebin; --", 0},
        {QString(60000, 'X'), 0},
    };
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        frmSearch->SearchText->setText(text);
        ModalWatcher watcher([](QWidget* modal) { pressEscape(modal); });
        runGuarded([&] { frmSearch->SearchBitBtnClick(); });
        EXPECT_EQ(watcher.title(), resultCaption(count));
    }
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "11");
}

TEST_F(SearchTest, ATableThatCannotBeOpenedIsReportedAndTheDialogCloses)
{
    std::filesystem::rename(path, path + ".gone");
    std::filesystem::remove(path + "-wal");
    bool resultShown = false;
    QString title;
    QString text;
    search(
        "FORM", [&](TfrmResult* result) { resultShown = true, pressEscape(result); },
        [&](QWidget* box) {
            title = box->windowTitle();
            text = qobject_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    EXPECT_FALSE(resultShown);
    EXPECT_EQ(title, "Zorvane");
    EXPECT_EQ(text, QString::fromStdString("The technote table does not exist\nFile: " + path +
                                           "\nMake one with notebin create."));
    EXPECT_EQ(frmResult->windowTitle(), "Search Result");
    EXPECT_FALSE(frmSearch->isVisible());
    EXPECT_FALSE(frmResult->Query.active());
}

TEST_F(SearchTest, TheQueryReadsTheTableBesideTheProgramWhateverTheCurrentDirectory)
{
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    frmSearch->SearchText->setText("T");
    ModalWatcher watcher([](QWidget* modal) { pressEscape(modal); });
    runGuarded([&] { frmSearch->SearchBitBtnClick(); });
    std::filesystem::current_path(before);
    EXPECT_EQ(watcher.title(), resultCaption(4));
}

TEST_F(SearchTest, EachSearchShowsOnlyItsOwnTechnotes)
{
    int first = 0;
    int second = 0;
    search("RANGES", [&](TfrmResult* result) {
        first = result->DBIndex->model()->rowCount();
        pressEscape(result);
    });
    search("A", [&](TfrmResult* result) {
        second = result->DBIndex->model()->rowCount();
        pressEscape(result);
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
}

TEST_F(SearchTest, ResultWindowLaysItselfOutAtEachShowing)
{
    search("A", [&](TfrmResult* result) {
        EXPECT_EQ(result->frameGeometry().topLeft(), QPoint(200, 108));
        EXPECT_EQ(result->size(), QSize(688, 453));
        EXPECT_EQ(result->PageControl->currentWidget(), result->Index);
        const int outer = result->frameGeometry().width();
        const int pages = result->PageControl->height();
        EXPECT_EQ(result->Information->geometry(), QRect(16, 128, outer - 40, pages - 160));
        EXPECT_EQ(result->DBIndex->geometry(), QRect(8, 24, outer - 32, pages - 56));
        EXPECT_EQ(result->DBIndex->columnWidth(0), outer - 32 - 250);
        EXPECT_EQ(result->HeaderControl->geometry(), QRect(8, 8, outer - 52, 17));
        EXPECT_EQ(result->HeaderControl->sectionSize(0), result->DBIndex->columnWidth(0));
        EXPECT_EQ(result->HeaderControl->sectionSize(1), 91);
        EXPECT_EQ(result->HeaderControl->sectionSize(2), 139);
        EXPECT_EQ(result->DBIndex->currentIndex().row(), 0) << "the query's first row";
        result->PageControl->setCurrentWidget(result->TechNote);
        pressEscape(result->Topic);
    });
    search("A", [&](TfrmResult* result) {
        EXPECT_EQ(result->PageControl->currentWidget(), result->Index) << "Index again at the next showing";
        pressEscape(result);
    });
}

TEST_F(SearchTest, ResultWindowsTechNotePageKeepsCaseAndItsOwnLists)
{
    QTextDocument shown;
    shown.setHtml(frmResult->Label3->text());
    EXPECT_EQ(shown.toPlainText(), "Delphi Version :") << "the accelerator is drawn, not its \"&\"";
    EXPECT_EQ(frmResult->Category->itemText(0), "ActiveX");
    EXPECT_EQ(frmResult->Category->count(), 8);
    EXPECT_EQ(frmResult->DelphiVersion->count(), 3);
    EXPECT_EQ(frmResult->Label3->buddy(), nullptr) << "Delphi &Version names no control";
    EXPECT_EQ(frmResult->Label2->buddy(), frmResult->Category);
    QString typed = "Mixed case ß";
    int caret = static_cast<int>(typed.size());
    frmResult->Topic->validator()->validate(typed, caret);
    EXPECT_EQ(typed, "Mixed case ß") << "no case conversion";
    EXPECT_EQ(frmResult->Information->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(SearchTest, ACellClickFillsTheBoxesKeyboardMovesDoNot)
{
    search("T", [&](TfrmResult* result) {
        EXPECT_EQ(result->Category->currentText(), "") << "empty until the first click";
        auto* grid = result->DBIndex;
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(result->Category->currentText(), "");
        const auto row = grid->visualRect(grid->model()->index(2, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
        EXPECT_EQ(result->Query.recordNumber(), 3);
        EXPECT_EQ(result->Category->currentText(), "DATABASE") << "stored upper case, shown as stored";
        EXPECT_EQ(result->Category->currentIndex(), -1) << "the list holds \"Database\": no item is current";
        EXPECT_EQ(result->DelphiVersion->currentText(), "1.0");
        EXPECT_EQ(result->DelphiVersion->currentIndex(), 0);
        pressEscape(grid);
    });
    search("T", [&](TfrmResult* result) {
        EXPECT_EQ(result->Category->currentText(), "DATABASE") << "kept between showings";
        pressEscape(result);
    });
    search("NOTHING AT ALL", [&](TfrmResult* result) {
        QTest::mouseClick(result->DBIndex->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        EXPECT_EQ(result->Category->currentText(), "DATABASE") << "an empty result leaves the boxes alone";
        pressEscape(result);
    });
}

TEST_F(SearchTest, EscapeClosesTheWindowFromEveryControl)
{
    const char* controls[] = {"DBIndex", "Topic", "TechnoteSource", "Information", "Category", "DelphiVersion"};
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        bool closed = false;
        search("FORM", [&](TfrmResult* result) {
            // Keys go to the active window. The offscreen platform may leave the dialog
            // behind active, where a desktop hands the focus on to the modal window.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                if (!result->isActiveWindow())
                    result->activateWindow();
                return result->isActiveWindow();
            }));
            auto* control = result->findChild<QWidget*>(name);
            result->PageControl->setCurrentWidget(control->parentWidget() == result->Index ? result->Index
                                                                                            : result->TechNote);
            control->setFocus();
            auto* target = QApplication::focusWidget() ? QApplication::focusWidget() : control;
            pressEscape(target);
            closed = !result->isVisible();
        });
        EXPECT_TRUE(closed);
    }
}

// The result window, counting the keys its application-wide filter hears of.
class KeyCountingResult : public TfrmResult {
public:
    using TfrmResult::TfrmResult;
    int keysHeard = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keysHeard;
        return TfrmResult::eventFilter(watched, event);
    }
};

TEST_F(SearchTest, TheResultWindowHearsKeysOnlyWhileShown)
{
    KeyCountingResult result(QString::fromStdString(dir.path().string() + "/"), form.get());
    QLineEdit elsewhere;
    QTest::keyClick(&elsewhere, Qt::Key_A);
    EXPECT_EQ(result.keysHeard, 0) << "not yet shown";

    result.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&result));
    result.PageControl->setCurrentWidget(result.TechNote);
    QTest::keyClick(result.Topic, Qt::Key_Escape);
    EXPECT_GT(result.keysHeard, 0) << "shown";
    EXPECT_FALSE(result.isVisible()) << "Escape from a control closes the window, through the filter";

    result.keysHeard = 0;
    QTest::keyClick(&elsewhere, Qt::Key_A);
    EXPECT_EQ(result.keysHeard, 0) << "hidden again";
}

TEST_F(SearchTest, AChangedRowIsStoredWhenTheCursorLeavesIt)
{
    search("FORM", [&](TfrmResult* result) {
        result->PageControl->setCurrentWidget(result->TechNote);
        result->Topic->setFocus();
        result->Topic->selectAll();
        QTest::keyClicks(result->Topic, "Centre a Form, Mixed Case");
        result->PageControl->setCurrentWidget(result->Index);
        auto* grid = result->DBIndex;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        pressEscape(grid);
    });
    EXPECT_EQ(probe.scalar("SELECT Topic FROM Notebin WHERE Id = 2"), "Centre a Form, Mixed Case");
    form->Table.Next();
    EXPECT_EQ(form->Table.text("Topic"), "Centre a Form, Mixed Case") << "the main window at its next read";
    EXPECT_EQ(form->Topic->text(), "CENTRE A FORM, MIXED CASE") << "its topic edit shows capitals";
}

TEST_F(SearchTest, EscapeDropsAChangeTheCloseBoxStoresIt)
{
    search("RANGES", [&](TfrmResult* result) {
        result->PageControl->setCurrentWidget(result->TechNote);
        result->TechnoteSource->setFocus();
        QTest::keyClick(result->TechnoteSource, Qt::Key_End);
        QTest::keyClicks(result->TechnoteSource, " DROPPED");
        pressEscape(result->TechnoteSource);
    });
    EXPECT_EQ(probe.scalar("SELECT TechnoteSource FROM Notebin WHERE Id = 3"), "DESK");
    search("RANGES", [&](TfrmResult* result) {
        result->PageControl->setCurrentWidget(result->TechNote);
        result->TechnoteSource->setFocus();
        QTest::keyClick(result->TechnoteSource, Qt::Key_End);
        QTest::keyClicks(result->TechnoteSource, " KEPT");
        result->close();
    });
    EXPECT_EQ(probe.scalar("SELECT TechnoteSource FROM Notebin WHERE Id = 3"), "DESK KEPT");
}

TEST_F(SearchTest, AStoreThatFailsAtTheCloseBoxKeepsTheWindowOpen)
{
    probe.execute("CREATE TRIGGER refuse BEFORE UPDATE ON Notebin WHEN NEW.Topic = 'BAD' BEGIN "
                  "SELECT RAISE(ABORT, 'topic refused'); END;");
    bool stayedOpen = false;
    QString error;
    search("RANGES", [&](TfrmResult* result) {
        result->PageControl->setCurrentWidget(result->TechNote);
        result->Topic->setFocus();
        result->Topic->selectAll();
        QTest::keyClicks(result->Topic, "BAD");
        ModalWatcher box([&](QWidget* modal) {
            error = qobject_cast<QMessageBox*>(modal)->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        runGuarded([&] { result->close(); });
        stayedOpen = result->isVisible() && result->Query.state() == CursorState::Edit;
        pressEscape(result->Topic);
    });
    EXPECT_TRUE(error.startsWith("topic refused")) << error.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(probe.scalar("SELECT Topic FROM Notebin WHERE Id = 3"), "TTABLE RANGES");
}

}  // namespace
}  // namespace zorvane::test
