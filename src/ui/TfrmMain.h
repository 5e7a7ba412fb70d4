#pragma once

#include "TechNoteControls.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "TForm.h"
#include "TKolSystemMenu.h"
#include "TPopupMenu.h"
#include "Table.h"
#include "TableLocation.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QHeaderView;
class QLabel;
class QMenu;
class QPrintDialog;
class QPrinter;
class QSessionManager;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace zorvane {

// The main window: a tool bar and menu bar with every command, the Index page
// with its grid of technotes, the TechNote page with one technote's fields,
// and the status line with the count and the date and time.
class TfrmMain : public QMainWindow, public TechNoteControls, public sysmenu::TForm {
    Q_OBJECT

public:
    // `tableDirectory` holds Notebin.DB; the executable's own directory in the program.
    explicit TfrmMain(const QString& tableDirectory = executableDirectory(), QWidget* parent = nullptr);

    // Components
    zorvane::Table Table;
    zorvane::DataSource* DataSource;
    QTimer* Timer1;
    QList<QIcon> ToolbarImageList;
    class TechnoteSaveDialog* SaveDialog;
    QPrintDialog* PrintDialog = nullptr;  // made at the first Print, on the shared printer

    // Menu bar
    QMenu* File1;
    QAction* Newtechnote1;
    QAction* Deletetechnote1;
    QAction* Savetechnote1;
    QAction* Extracttechnote1;
    QAction* Print1;
    QAction* Close1;
    QAction* Search1;
    QMenu* Help1;
    QAction* About1;

    // The popup menu whose one item the window menu carries, and the component that merges it.
    sysmenu::TPopupMenu* PopupMenu;
    sysmenu::TMenuItem* About2;
    sysmenu::TKolSystemMenu* KolSystemMenu1;

    // Tool bar
    QToolBar* ToolBar;
    QToolButton* WindowMenuButton;  // opens the window menu, where Alt+Space may not reach
    QToolButton* NewToolButton;
    QToolButton* DeleteToolButton;
    QToolButton* SaveToolButton;
    QToolButton* ToolButton3;
    QToolButton* PrintToolButton;
    QToolButton* SearchToolButton;
    QToolButton* AboutToolButton;
    QToolButton* CloseToolButton;
    QToolButton* ToolButton7;
    QToolButton* ToolButton8;

    // Pages
    QTabWidget* PageControl;
    QWidget* Index;
    QHeaderView* HeaderControl;
    DBGrid* DBIndex;
    QWidget* TechNote;

    // Status line
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;

    // Handlers
    void FormCreate();
    void FormResize();
    void FormCloseQuery(bool& CanClose);
    void Timer1Timer();
    void About1Click();
    void Close1Click();
    void Newtechnote1Click();
    void Deletetechnote1Click();
    void Savetechnote1Click();
    void Extracttechnote1Click();
    void Print1Click();
    void Search1Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void PageControlChange();

    // A tick of Timer1: Timer1Timer, with a lasting failure reported only once.
    void tick();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildSystemMenu();
    void showWindowMenuAt(const QPoint& at);
    void buildToolBar();
    void buildIndexPage();
    void buildTechNotePage();
    void buildStatusBar();
    QToolButton* toolButton(const char* name, const char* command, const char* hint, int picture,
                            void (TfrmMain::*handler)());
    void toolSeparator(const char* name);
    void limitComboBoxes();
    void applyOuterSize();
    void followCurrentRecord();
    void showCategoryAndVersion(const QString& category, const QString& version);
    QStringList informationLines() const;
    void refuseTableFile(const QString& fileName) const;
    void commitData(QSessionManager& manager);

    QString tableDirectory_;
    QSize outerSize_;
    QMargins framedWith_;
    bool tickFailed_ = false;
    bool printing_ = false;
    // The record whose category and version the combo boxes show; none after New.
    std::optional<RecordKey> comboRecord_;
};

}  // namespace zorvane
