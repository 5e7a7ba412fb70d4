#pragma once

#include "TechNoteControls.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Query.h"
#include "TableLocation.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QHeaderView;
class QLabel;
class QTabWidget;

namespace zorvane {

// The search result: the matches in a grid on the Index page, one of them on
// the TechNote page, both live on the technote table. Escape closes it from
// any control and drops a change not stored yet; the close box stores it.
class TfrmResult : public QDialog, public TechNoteControls {
public:
    // `tableDirectory` holds Notebin.DB; the executable's own directory in the program.
    explicit TfrmResult(const QString& tableDirectory = executableDirectory(), QWidget* parent = nullptr);
    ~TfrmResult() override;

    zorvane::Query Query;
    zorvane::DataSource* DataSource;

    QTabWidget* PageControl;
    QWidget* Index;
    QHeaderView* HeaderControl;
    DBGrid* DBIndex;
    QWidget* TechNote;

    void FormShow();
    void FormClose();
    void DBIndexCellClick();
    void FormKeyPress(QChar key);

    void done(int result) override;

    // Makes the next showings stand over `window` (the search dialog, which
    // stays on screen behind): a window manager keeps a window above the one
    // it is transient for, also when that one is raised.
    void standOver(QWidget& window);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildIndexPage();
    void buildTechNotePage();

    bool discarding_ = false;  // closing by Escape
    QPointer<QWidget> over_;
};

}  // namespace zorvane
