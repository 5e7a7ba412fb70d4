// What a screen reader finds in each window, walking the accessibility tree
// as it does, and whether the keyboard focus shows on controls that the
// style leaves unmarked.
#include "MainWindowFixture.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <vector>

namespace zorvane::test {
namespace {

struct Reachable {
    QString where;  // the object names from the window down, for messages
    QAccessible::Role role;
    QString name;
    QString description;
    bool focusable;
};

QString describe(QAccessibleInterface& node)
{
    if (auto* object = node.object(); object && !object->objectName().isEmpty())
        return object->objectName();
    return QStringLiteral("role %1").arg(node.role());
}

// Everything a user can reach below `node`: what is hidden is not.
void collect(QAccessibleInterface* node, const QString& where, std::vector<Reachable>& found)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    const auto path = where + QLatin1Char('/') + describe(*node);
    found.push_back({path, node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description),
                     bool(node->state().focusable)});
    for (int child = 0; child < node->childCount(); ++child)
        collect(node->child(child), path, found);
}

std::vector<Reachable> reachableIn(QWidget& window)
{
    std::vector<Reachable> found;
    collect(QAccessible::queryAccessibleInterface(&window), {}, found);
    return found;
}

bool isButton(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::ButtonMenu ||
           role == QAccessible::ButtonDropDown || role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

// A control the keyboard reaches, or a button the mouse does, says what it is.
void expectEveryControlNamed(QWidget& window)
{
    const auto found = reachableIn(window);
    ASSERT_GT(found.size(), 1u) << window.objectName().toStdString() << " has no accessible children";
    for (const auto& control : found) {
        if (control.focusable || isButton(control.role)) {
            EXPECT_FALSE(control.name.trimmed().isEmpty()) << control.where.toStdString() << " has no name";
        }
    }
}

QAccessibleInterface* interfaceOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// The titles a screen reader says for the cells of a grid's first row.
QStringList columnTitlesOf(QWidget* grid)
{
    QStringList titles;
    auto* table = interfaceOf(grid)->tableInterface();
    if (!table)
        return titles;
    for (int column = 0; column < table->columnCount(); ++column) {
        auto* cell = table->cellAt(0, column);
        const auto headers = cell && cell->tableCellInterface() ? cell->tableCellInterface()->columnHeaderCells()
                                                                 : QList<QAccessibleInterface*>{};
        titles << (headers.isEmpty() ? QString() : headers.first()->text(QAccessible::Name));
    }
    return titles;
}

class AccessibilityTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable({{"DATABASE", "TQUERY PARAMETERS", "2.0", "TEAM", "q"},
                     {"FORMS", "CENTRE A FORM", "3.0", "DESK", "f"}});
        openForm();
        openSearchWindows();
        showForm();
    }

    void showResult(const char* searchText)
    {
        frmResult->Query.setSearchText(searchText);
        frmResult->Query.Open();
        frmResult->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmResult));
    }

    static void expectName(QWidget* control, const char* name, const char* description = "")
    {
        auto* node = interfaceOf(control);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->text(QAccessible::Name), name) << control->objectName().toStdString();
        EXPECT_EQ(node->text(QAccessible::Description), description) << control->objectName().toStdString();
    }
};

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasAName)
{
    for (auto* page : {form->Index, form->TechNote}) {
        SCOPED_TRACE(page->objectName().toStdString());
        showPage(page);
        expectEveryControlNamed(*form);
    }
}

TEST_F(AccessibilityTest, EveryControlOfTheSearchDialogAndTheResultWindowHasAName)
{
    frmSearch->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmSearch));
    expectEveryControlNamed(*frmSearch);
    frmSearch->hide();

    showResult("T");
    for (auto* page : {frmResult->Index, frmResult->TechNote}) {
        SCOPED_TRACE(page->objectName().toStdString());
        frmResult->PageControl->setCurrentWidget(page);
        QApplication::processEvents();
        expectEveryControlNamed(*frmResult);
    }
    frmResult->close();
}

TEST_F(AccessibilityTest, ToolBarButtonsAreNamedByTheirCommandsAndDescribedByTheirHints)
{
    expectName(form->WindowMenuButton, "Window menu", "Window menu (Alt+Space)");
    expectName(form->NewToolButton, "New technote", "Add new technote");
    expectName(form->ToolButton3, "Extract technote", "Extract current technote to file");
    expectName(form->ToolButton8, "Next technote", "Next technote in table");
}

TEST_F(AccessibilityTest, ControlsAreNamedByTheirLabelsInBothWindows)
{
    showResult("T");
    for (TechNoteControls* controls : {static_cast<TechNoteControls*>(form.get()),
                                       static_cast<TechNoteControls*>(frmResult)}) {
        expectName(controls->Topic, "Topic");
        expectName(controls->DelphiVersion, "Delphi Version");
        expectName(controls->Category, "Category");
        expectName(controls->TechnoteSource, "Technote Source/Author");
        expectName(controls->Information, "Technote");
    }
    frmResult->close();
    expectName(frmSearch->SearchText, "Text to search for", "Text to search for in topics");
    expectName(frmSearch->SearchBitBtn, "Search", "Begin search");
    expectName(frmSearch->CancelBitBtn, "Cancel", "Cancel search");
}

TEST_F(AccessibilityTest, AComboBoxKeepsItsNameWhateverItShows)
{
    showPage(form->TechNote);
    form->Category->setEditText(QStringLiteral("Database"));
    expectName(form->Category, "Category");
}

TEST_F(AccessibilityTest, GridColumnsAreNamedByTheirTitles)
{
    EXPECT_EQ(columnTitlesOf(form->DBIndex),
              QStringList({"Category", "Title", "Delphi Version", "Technote Source"}));
    showResult("T");
    EXPECT_EQ(columnTitlesOf(frmResult->DBIndex), QStringList({"Title", "Delphi Version", "Technote Source"}));
    frmResult->close();
}

// A control as it shows in its window, with whatever lies over it.
QImage shown(QWidget& control) { return control.parentWidget()->grab(control.geometry()).toImage(); }

// The line along a control's edge, where its style draws its frame.
int differingEdgePixels(const QImage& a, const QImage& b, int& edgePixels)
{
    constexpr int ring = 1;
    int differing = 0;
    edgePixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool onEdge = x < ring || y < ring || x >= a.width() - ring || y >= a.height() - ring;
            if (!onEdge)
                continue;
            ++edgePixels;
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return differing;
}

TEST_F(AccessibilityTest, TheMemoAndTheGridShowTheKeyboardFocus)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        QWidget* page;
        QWidget* control;
    };
    for (const auto& c : {Case{form->Index, form->DBIndex}, Case{form->TechNote, form->Information}}) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        showPage(c.page);
        c.control->clearFocus();
        QApplication::processEvents();
        const auto unfocused = shown(*c.control);
        c.control->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(c.control->hasFocus());
        const auto focused = shown(*c.control);
        ASSERT_EQ(focused.size(), unfocused.size());
        int edgePixels = 0;
        const int differing = differingEdgePixels(unfocused, focused, edgePixels);
        EXPECT_GE(differing, edgePixels * 95 / 100) << differing << " of " << edgePixels << " edge pixels change";
    }
}

}  // namespace
}  // namespace zorvane::test
