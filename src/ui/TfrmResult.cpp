#include "TfrmResult.h"

#include "FormParts.h"
#include "GuardedSlot.h"
#include "TechNoteControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QWindow>

namespace zorvane {
namespace {

constexpr QChar escape(27);

}  // namespace

TfrmResult::TfrmResult(const QString& tableDirectory, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , DataSource(new zorvane::DataSource(Query, this))
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Search Result"));
    setFont(formFont());
    setFixedSize(688, 453);
    Query.setDatabaseName(tableDirectory.toStdString());

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    setSpokenName(*PageControl, QStringLiteral("Pages"));
    PageControl->setGeometry(rect());
    buildIndexPage();
    buildTechNotePage();
}

// A window deleted while shown hears of no hiding.
TfrmResult::~TfrmResult() { qApp->removeEventFilter(this); }

void TfrmResult::buildIndexPage()
{
    Index = new QWidget;
    Index->setObjectName(QStringLiteral("Index"));
    PageControl->addTab(Index, QStringLiteral("Index"));
    const QStringList titles = {"Title", "Delphi Version", "Technote Source"};
    HeaderControl = makeHeaderStrip(Index, titles);

    DBIndex = new DBGrid(*DataSource, {"Topic", "DelphiVersion", "TechnoteSource"}, Index);
    DBIndex->setObjectName(QStringLiteral("DBIndex"));
    DBIndex->rows().setColumnTitles(titles);
    setSpokenName(*DBIndex, QStringLiteral("Technotes found"));
    DBIndex->move(8, 24);
    DBIndex->verticalHeader()->setDefaultSectionSize(DBIndex->fontMetrics().height() + 4);
    DBIndex->setColumnWidth(1, 91);
    DBIndex->setColumnWidth(2, 129);
    connect(DBIndex, &QAbstractItemView::clicked, this, guardedSlot(this, &TfrmResult::DBIndexCellClick));
}

void TfrmResult::buildTechNotePage()
{
    TechNote = new QWidget;
    TechNote->setObjectName(QStringLiteral("TechNote"));
    PageControl->addTab(TechNote, QStringLiteral("TechNote"));

    const auto controls = makeTechNoteControls(
        TechNote, *DataSource,
        {{"1.0", "2.0", "3.0"},
         {"ActiveX", "Communications", "Components", "Database", "File Handling", "Printing", "Reporting", "System"},
         false,
         false});
    static_cast<TechNoteControls&>(*this) = controls;
    Information->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The search dialog stays on screen, disabled, behind this window. Without a
// window manager nothing else puts this window above it: it raises itself
// when shown, and again whenever another window over it goes away.
void TfrmResult::showEvent(QShowEvent* event)
{
    // Named before the window is mapped, when a window manager reads it.
    if (over_ && windowHandle() && over_->windowHandle())
        windowHandle()->setTransientParent(over_->windowHandle());
    move(200, 108);
    FormShow();
    // Key preview: while shown, the window sees every key before the control
    // with the focus, and every other window going away.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
    raise();
}

void TfrmResult::standOver(QWidget& window) { over_ = &window; }

// Minimized, the window is still open: only closing it ends the key preview.
void TfrmResult::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

// Laid out from the window's outer width and the page control's height at each showing.
void TfrmResult::FormShow()
{
    const int outerWidth = frameGeometry().width();
    const int pagesHeight = PageControl->height();
    Information->move(16, 128);
    Information->resize(Information->width(), pagesHeight - Information->y() - 32);
    Information->resize(outerWidth - 40, Information->height());
    DBIndex->resize(outerWidth - 32, DBIndex->height());
    DBIndex->resize(DBIndex->width(), pagesHeight - DBIndex->y() - 32);
    DBIndex->setColumnWidth(0, DBIndex->width() - 250);
    HeaderControl->move(DBIndex->x(), HeaderControl->y());
    HeaderControl->resize(DBIndex->width() - 20, HeaderControl->height());
    HeaderControl->resizeSection(0, DBIndex->columnWidth(0));
    HeaderControl->resizeSection(1, DBIndex->columnWidth(1));
    HeaderControl->resizeSection(2, HeaderControl->width() - HeaderControl->sectionSize(0) -
                                        HeaderControl->sectionSize(1));
    PageControl->setCurrentWidget(Index);
}

void TfrmResult::DBIndexCellClick()
{
    if (Query.recordCount() <= 0)
        return;
    Category->setEditText(QString::fromStdString(Query.text("Category")));
    DelphiVersion->setEditText(QString::fromStdString(Query.text("DelphiVersion")));
}

void TfrmResult::FormKeyPress(QChar key)
{
    if (key == escape)
        close();
}

bool TfrmResult::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && isVisible() && watched != this) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            raise();
    }
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto text = static_cast<QKeyEvent*>(event)->text();
        if (widget && widget->window() == this && !text.isEmpty()) {
            discarding_ = true;
            FormKeyPress(text.at(0));
            discarding_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);  // the key still reaches the control
}

// Every way of closing ends here: the query closes, dropping a change not stored.
void TfrmResult::FormClose() { Query.Close(); }

void TfrmResult::done(int result)
{
    FormClose();
    // The dialog below closes right after this window: gone first, it leaves
    // a window manager nothing to hand the focus to but the window below both.
    if (over_)
        over_->hide();
    QDialog::done(result);
}

// The close box and the window menu's Close store a changed row first; if
// that fails the window stays open with the edit. Escape drops it.
void TfrmResult::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!discarding_ && Query.active())
        Query.CheckBrowseMode();
    QDialog::closeEvent(event);
}

}  // namespace zorvane
