#include "TfrmMain.h"

#include "DeferredFailures.h"
#include "ErrorGuard.h"
#include "FormParts.h"
#include "Forms.h"
#include "GuardedSlot.h"
#include "MessageBoxes.h"
#include "StatusText.h"
#include "DisplayLines.h"
#include "ExtractFile.h"
#include "OutputError.h"
#include "SharedPrinter.h"
#include "SysCommandEvent.h"
#include "TAboutBox.h"
#include "TechnoteCategories.h"
#include "WindowMenu.h"
#include "TechnotePrintDialog.h"
#include "TechnotePrinter.h"
#include "TableSideFiles.h"
#include "TechnoteSaveDialog.h"
#include "TechNoteControls.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"
#include "ToolbarImages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zorvane {
namespace {

constexpr int timerInterval = 1000;
constexpr int toolBarHeight = 30;
constexpr int toolButtonSide = 23;
constexpr int toolSeparatorWidth = 8;
constexpr int statusBarHeight = 19;
constexpr int screenHeightLeftFree = 30;
constexpr int comboVisibleRows = 8;

template <std::size_t count>
QStringList listOf(const std::array<std::string_view, count>& items)
{
    QStringList list;
    for (auto item : items)
        list << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    return list;
}

const QStringList categoryList = listOf(technoteCategories);
const QStringList versionList = listOf(delphiVersions);
const QStringList gridFields = {"Category", "Topic", "DelphiVersion", "TechnoteSource"};
const QStringList headerTexts = {"Category", "Title", "Delphi Version", "Technote Source"};

QMargins frameMarginsOf(const QWidget& window)
{
    const auto frame = window.frameGeometry();
    const auto client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

TfrmMain::TfrmMain(const QString& tableDirectory, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , TForm(nullptr, {false, true, false})
    , DataSource(new zorvane::DataSource(Table, this))
    , ToolbarImageList(toolbarImageList())
    , tableDirectory_(tableDirectory)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zorvane"));
    setWindowIcon(programIcon());
    setFont(formFont());
    setFixedSize(632, 414);

    buildMenu();
    buildToolBar();
    buildSystemMenu();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    setSpokenName(*PageControl, QStringLiteral("Pages"));
    setCentralWidget(PageControl);
    SaveDialog = new TechnoteSaveDialog(
        [this](const QString& name) { return isTableFile(name.toStdString(), Table.path()); }, this);
    buildIndexPage();
    buildTechNotePage();
    buildStatusBar();
    connect(DataSource, &DataSource::opened, this, [this] { DeferredFailures::react([this] { limitComboBoxes(); }); });
    connect(DataSource, &DataSource::currentRecordChanged, this,
            [this] { DeferredFailures::react([this] { followCurrentRecord(); }); });
    connect(PageControl, &QTabWidget::currentChanged, this, guardedSlot(this, &TfrmMain::PageControlChange));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timerInterval);
    connect(Timer1, &QTimer::timeout, this, guardedSlot(this, &TfrmMain::tick));
    Timer1->start();

    connect(qApp, &QGuiApplication::commitDataRequest, this, guardedSlot(this, &TfrmMain::commitData));
    runGuarded([this] { FormCreate(); });
}

// --- building the window -----------------------------------------------------

void TfrmMain::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    struct Item {
        QAction** action;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        void (TfrmMain::*handler)();
    };
    const Item items[] = {
        {&Newtechnote1, "Newtechnote1", "&New technote", QKeySequence(Qt::CTRL | Qt::Key_N), &TfrmMain::Newtechnote1Click},
        {&Deletetechnote1, "Deletetechnote1", "&Delete technote", QKeySequence(Qt::CTRL | Qt::Key_D),
         &TfrmMain::Deletetechnote1Click},
        {&Savetechnote1, "Savetechnote1", "&Save technote", QKeySequence(Qt::CTRL | Qt::Key_S),
         &TfrmMain::Savetechnote1Click},
        {nullptr, "N2", nullptr, {}, nullptr},
        {&Extracttechnote1, "Extracttechnote1", "&Extract technote", {}, &TfrmMain::Extracttechnote1Click},
        {&Print1, "Print1", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmMain::Print1Click},
        {nullptr, "N1", nullptr, {}, nullptr},
        {&Close1, "Close1", "&Close", {}, &TfrmMain::Close1Click},
    };
    for (const auto& item : items) {
        auto* action = item.action ? File1->addAction(QString::fromLatin1(item.caption)) : File1->addSeparator();
        action->setObjectName(QString::fromLatin1(item.name));
        if (!item.action)
            continue;
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, guardedSlot(this, item.handler));
        *item.action = action;
    }
    Search1 = menuBar()->addAction(QStringLiteral("&Search"));
    Search1->setObjectName(QStringLiteral("Search1"));
    connect(Search1, &QAction::triggered, this, guardedSlot(this, &TfrmMain::Search1Click));
    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    About1 = Help1->addAction(QStringLiteral("&About..."));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, guardedSlot(this, &TfrmMain::About1Click));
}

// A button shows only a picture: screen readers say the command it runs.
QToolButton* TfrmMain::toolButton(const char* name, const char* command, const char* hint, int picture,
                                  void (TfrmMain::*handler)())
{
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    setSpokenName(*button, QString::fromLatin1(command), button->toolTip());
    button->setIcon(ToolbarImageList.at(picture));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(toolButtonSide, toolButtonSide);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, guardedSlot(this, handler));
    ToolBar->addWidget(button);
    return button;
}

void TfrmMain::toolSeparator(const char* name)
{
    auto* separator = new QWidget(ToolBar);
    separator->setObjectName(QString::fromLatin1(name));
    separator->setFixedSize(toolSeparatorWidth, toolButtonSide);
    ToolBar->addWidget(separator);
}

// The window's own window menu, which ends with the popup menu's "&About".
// The merger is set up as a window built from its form description sets it
// up: its stored popup menu assigned, then the loaded notification.
void TfrmMain::buildSystemMenu()
{
    PopupMenu = new sysmenu::TPopupMenu(this);
    PopupMenu->SetName("PopupMenu");
    About2 = PopupMenu->Items.Add(std::make_unique<sysmenu::TMenuItem>());
    About2->Caption = "&About";
    About2->OnClick = [this] { About1Click(); };
    KolSystemMenu1 = new sysmenu::TKolSystemMenu(this);
    KolSystemMenu1->SetName("KolSystemMenu1");
    KolSystemMenu1->LoadFromDescription([this] { KolSystemMenu1->SetPopupMenu(PopupMenu); });

    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(altSpace, &QShortcut::activated, this, guardedSlot([this] { showWindowMenuAt(geometry().topLeft()); }));
}

void TfrmMain::showWindowMenuAt(const QPoint& at) { showWindowMenu(*this, this, at); }

void TfrmMain::buildToolBar()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setFixedHeight(toolBarHeight);
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    WindowMenuButton = new QToolButton(ToolBar);
    WindowMenuButton->setObjectName(QStringLiteral("WindowMenuButton"));
    WindowMenuButton->setToolTip(QStringLiteral("Window menu (Alt+Space)"));
    setSpokenName(*WindowMenuButton, QStringLiteral("Window menu"), WindowMenuButton->toolTip());
    WindowMenuButton->setIcon(programIcon());
    WindowMenuButton->setIconSize(QSize(16, 16));
    WindowMenuButton->setFixedSize(toolButtonSide, toolButtonSide);
    WindowMenuButton->setAutoRaise(true);
    WindowMenuButton->setFocusPolicy(Qt::NoFocus);
    connect(WindowMenuButton, &QToolButton::clicked, this, guardedSlot([this] {
                showWindowMenuAt(WindowMenuButton->mapToGlobal(QPoint(0, WindowMenuButton->height())));
            }));
    ToolBar->addWidget(WindowMenuButton);
    NewToolButton = toolButton("NewToolButton", "New technote", "Add new technote", 0, &TfrmMain::Newtechnote1Click);
    DeleteToolButton = toolButton("DeleteToolButton", "Delete technote", "Delete current technote", 1,
                                  &TfrmMain::Deletetechnote1Click);
    SaveToolButton = toolButton("SaveToolButton", "Save technote", "Save current technote", 2,
                                &TfrmMain::Savetechnote1Click);
    toolSeparator("ToolButton2");
    ToolButton3 = toolButton("ToolButton3", "Extract technote", "Extract current technote to file", 4,
                             &TfrmMain::Extracttechnote1Click);
    PrintToolButton = toolButton("PrintToolButton", "Print", "Print current technote", 3, &TfrmMain::Print1Click);
    toolSeparator("ToolButton1");
    SearchToolButton = toolButton("SearchToolButton", "Search", "Search", 5, &TfrmMain::Search1Click);
    toolSeparator("ToolButton4");
    AboutToolButton = toolButton("AboutToolButton", "About", "About", 7, &TfrmMain::About1Click);
    toolSeparator("ToolButton5");
    CloseToolButton = toolButton("CloseToolButton", "Close", "Close", 8, &TfrmMain::Close1Click);
    toolSeparator("ToolButton6");
    ToolButton7 = toolButton("ToolButton7", "Previous technote", "Previous technote in table", 9,
                             &TfrmMain::ToolButton7Click);
    ToolButton8 = toolButton("ToolButton8", "Next technote", "Next technote in table", 10, &TfrmMain::ToolButton8Click);
}

void TfrmMain::buildIndexPage()
{
    Index = new QWidget;
    Index->setObjectName(QStringLiteral("Index"));
    PageControl->addTab(Index, QStringLiteral("Index"));

    HeaderControl = makeHeaderStrip(Index, headerTexts);

    DBIndex = new DBGrid(*DataSource, gridFields, Index);
    DBIndex->setObjectName(QStringLiteral("DBIndex"));
    DBIndex->rows().setColumnTitles(headerTexts);
    setSpokenName(*DBIndex, QStringLiteral("Technotes"));
    DBIndex->setGeometry(8, 24, 609, 309);
    DBIndex->verticalHeader()->setDefaultSectionSize(DBIndex->fontMetrics().height() + 4);
    const int columnWidths[] = {108, 259, 91, 129};
    for (int column = 0; column < 4; ++column)
        DBIndex->setColumnWidth(column, columnWidths[column]);
}

void TfrmMain::buildTechNotePage()
{
    TechNote = new QWidget;
    TechNote->setObjectName(QStringLiteral("TechNote"));
    PageControl->addTab(TechNote, QStringLiteral("TechNote"));

    const auto controls = makeTechNoteControls(TechNote, *DataSource, {versionList, categoryList, true, true});
    static_cast<TechNoteControls&>(*this) = controls;
    for (auto* box : {DelphiVersion, Category})
        box->setMaxVisibleItems(comboVisibleRows);
    Information->setFont(QFont(QStringLiteral("MS Sans Serif"), 9));
}

void TfrmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(statusBarHeight);
    StatusPanel0 = new QLabel(QStringLiteral("Technote Count :"));
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(150);
    StatusPanel1 = new QLabel(QStringLiteral("System Date/Time :"));
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(200);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
}

// The combo boxes take no more characters than their fields hold, so Save never cuts what was typed.
void TfrmMain::limitComboBoxes()
{
    for (auto* box : {Category, DelphiVersion}) {
        const auto field = Table.fieldByName(box->objectName().toStdString());
        box->lineEdit()->setMaxLength(field.kind == FieldKind::Text && field.width > 0 ? int(field.width) : 32767);
    }
}

// --- start-up, size and layout -----------------------------------------------

void TfrmMain::FormCreate()
{
    const auto screen = QGuiApplication::primaryScreen()->geometry();
    outerSize_ = QSize(screen.width(), screen.height() - screenHeightLeftFree);
    applyOuterSize();
    Table.setDatabaseName(tableDirectory_.toStdString());
    Table.Open();
    const QSignalBlocker noPageChange(PageControl);
    PageControl->setCurrentWidget(Index);
}

// Places the window's frame at the screen's corner with the outer size asked
// for. The frame is known only once a window manager has framed the window.
void TfrmMain::applyOuterSize()
{
    if (!outerSize_.isValid())
        return;
    framedWith_ = frameMarginsOf(*this);
    move(0, 0);
    setFixedSize(outerSize_.shrunkBy(framedWith_));
}

bool TfrmMain::event(QEvent* event)
{
    if (event->type() == SysCommandEvent::eventType()) {
        runStandardSysCommand(this, static_cast<SysCommandEvent*>(event)->command());
        return true;
    }
    const bool handled = QMainWindow::event(event);
    const auto type = event->type();
    if ((type == QEvent::Move || type == QEvent::Show || type == QEvent::Resize) && isVisible() &&
        frameMarginsOf(*this) != framedWith_)
        applyOuterSize();
    return handled;
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::FormResize()
{
    const int outerWidth = frameGeometry().width();
    const int pagesHeight = PageControl->height();
    Information->move(16, 128);
    Information->resize(outerWidth - 40, pagesHeight - Information->y() - 32);
    DBIndex->resize(outerWidth - 32, DBIndex->height());
    DBIndex->resize(DBIndex->width(), pagesHeight - DBIndex->y() - 32);
    DBIndex->setColumnWidth(1, DBIndex->width() - 365);
    HeaderControl->move(DBIndex->x(), HeaderControl->y());
    HeaderControl->resize(DBIndex->width() - 20, HeaderControl->height());
    for (int section = 0; section < 3; ++section)
        HeaderControl->resizeSection(section, DBIndex->columnWidth(section));
    HeaderControl->resizeSection(3, HeaderControl->width() - HeaderControl->sectionSize(0) -
                                        HeaderControl->sectionSize(1) - HeaderControl->sectionSize(2));
}

// --- status line ---------------------------------------------------------------

// The clock goes on whatever the table does: a count that fails shows as
// unavailable, and the failure is raised once both panels are written.
void TfrmMain::Timer1Timer()
{
    std::exception_ptr failure;
    auto count = technoteCountUnavailableText();
    try {
        if (Table.active()) {
            Table.refresh();
            count = technoteCountText(Table.recordCount());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    StatusPanel0->setText(count);
    StatusPanel1->setText(
        systemDateTimeText(formatStatusDateTime(QDateTime::currentDateTime(), LocaleSettings::of(QLocale()))));
    if (failure)
        std::rethrow_exception(failure);
}

// Ticks go on inside modal loops: a lasting failure is reported once, and
// again only after a tick has succeeded, so error boxes never pile up.
void TfrmMain::tick()
{
    try {
        Timer1Timer();
        // The result window, shown over this one while the timer goes on
        // ticking, takes in other programs' changes as well.
        if (frmResult && frmResult->Query.active())
            frmResult->Query.refresh();
        tickFailed_ = false;
    } catch (...) {
        if (tickFailed_)
            return;
        tickFailed_ = true;
        throw;
    }
}

// --- commands --------------------------------------------------------------------

void TfrmMain::About1Click() { AboutBox->exec(); }

void TfrmMain::Close1Click() { close(); }

void TfrmMain::Newtechnote1Click()
{
    const bool focusOnIndex = Index->isAncestorOf(QApplication::focusWidget());
    {
        const QSignalBlocker noPageChange(PageControl);
        PageControl->setCurrentWidget(TechNote);
    }
    if (focusOnIndex)
        Topic->setFocus();
    Table.Insert();
    showCategoryAndVersion({}, {});
    comboRecord_.reset();
}

void TfrmMain::Deletetechnote1Click()
{
    if (Table.recordCount() <= 0)
        return;
    const auto named = Table.currentKey();
    const auto topic = QString::fromStdString(Table.text("Topic"));
    if (!confirm(QStringLiteral("Delete ") + topic))
        return;
    // The timer ticks on while the prompt is shown: when another program
    // deleted the record it named, its neighbour has taken its place, and the
    // user was not asked about that one.
    const auto current = Table.currentKey();
    if (named && (!current || current->rowid != named->rowid))
        return;
    Table.Delete();
}

void TfrmMain::Savetechnote1Click()
{
    Table.Edit();
    Table.setText("Category", Category->currentText().toStdString());
    Table.setText("DelphiVersion", DelphiVersion->currentText().toStdString());
    Table.Post();
}

// The display lines of the memo as it lays its text out at its width.
QStringList TfrmMain::informationLines() const
{
    return displayLines(Information->toPlainText(), Information->font(), Information->lineWidth());
}

void TfrmMain::Extracttechnote1Click()
{
    const auto fileName = SaveDialog->Execute();
    if (!fileName)
        return;
    const ExtractedTechnote technote{Table.recordNumber(), Topic->text(), Category->currentText(),
                                     DelphiVersion->currentText(), informationLines()};
    writeExtractFile(*fileName, extractFileBytes(technote));
}

void TfrmMain::Print1Click()
{
    // Printing runs no event loop of its own; a second Print could only come
    // from one started meanwhile, which the shared printer refuses.
    if (printing_)
        throw OutputError("Printing in progress");
    auto& printer = sharedPrinter();
    if (!PrintDialog) {
        if (QPrinterInfo::defaultPrinterName().isEmpty())
            throw OutputError("There is no default printer currently selected");
        PrintDialog = new TechnotePrintDialog(&printer, this);
    }
    if (PrintDialog->exec() != QDialog::Accepted)
        return;
    if (!printer.isValid())
        throw OutputError("Operation not supported on selected printer");
    refuseTableFile(printer.outputFileName());
    printing_ = true;
    const PrintedTechnote technote{Topic->text(), Category->currentText(), DelphiVersion->currentText(),
                                   informationLines()};
    try {
        printTechnote(printer, technote);
    } catch (...) {
        printing_ = false;
        throw;
    }
    printing_ = false;
}

// Printing to a file writes it from the start: never over the table's own files.
void TfrmMain::refuseTableFile(const QString& fileName) const
{
    if (!fileName.isEmpty() && isTableFile(fileName.toStdString(), Table.path()))
        throw OutputError(fileName.toStdString() + " belongs to the open technote table");
}

void TfrmMain::Search1Click() { frmSearch->exec(); }

void TfrmMain::ToolButton7Click()
{
    Table.Prior();
    PageControlChange();
}

void TfrmMain::ToolButton8Click()
{
    Table.Next();
    PageControlChange();
}

// --- category and version --------------------------------------------------------

void TfrmMain::showCategoryAndVersion(const QString& category, const QString& version)
{
    Category->setEditText(category);
    DelphiVersion->setEditText(version);
}

void TfrmMain::PageControlChange()
{
    if (Table.recordCount() <= 0)
        return;
    showCategoryAndVersion(QString::fromStdString(Table.text("Category")),
                           QString::fromStdString(Table.text("DelphiVersion")));
    // While inserting, the boxes show the new record's values, not those of
    // the record it stands ahead of.
    comboRecord_ = Table.state() == CursorState::Insert ? std::nullopt : Table.currentKey();
}

// Whenever another record becomes current the boxes show its category and
// version, so Save never writes one technote's values into another; text
// typed into them stays while the same record is current.
void TfrmMain::followCurrentRecord()
{
    if (Table.state() != CursorState::Browse && Table.active())
        return;
    const auto current = Table.active() ? Table.currentKey() : std::nullopt;
    const bool sameRecord = current && comboRecord_ && current->rowid == comboRecord_->rowid;
    if (sameRecord || (!current && !comboRecord_))
        return;
    if (current)
        showCategoryAndVersion(QString::fromStdString(Table.text("Category")),
                               QString::fromStdString(Table.text("DelphiVersion")));
    else
        showCategoryAndVersion({}, {});
    comboRecord_ = current;
}

// --- closing -------------------------------------------------------------------------

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    CanClose = confirm(QStringLiteral("Close Zorvane ?"));
    if (CanClose)
        Table.Close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    event->ignore();
    bool canClose = false;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

// The end of the desktop session asks through the same close query.
void TfrmMain::commitData(QSessionManager& manager)
{
    bool canClose = false;
    if (manager.allowsInteraction()) {
        runGuarded([&] { FormCloseQuery(canClose); });
        manager.release();
    }
    if (!canClose)
        manager.cancel();
}

}  // namespace zorvane
