#include "TfrmResult.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>

namespace zorvane {
namespace {

constexpr QChar escape(27);

QLabel* label(QWidget* page, const char* name, const char* caption, int left, int top, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(caption), page);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    label->adjustSize();
    label->move(left, top);
    return label;
}

// Free text; the lists only offer values, nothing typed here is ever stored.
QComboBox* comboBox(QWidget* page, const char* name, const QStringList& items, const QRect& geometry)
{
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setGeometry(geometry);
    return box;
}

}  // namespace

TfrmResult::TfrmResult(const QString& tableDirectory, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , DataSource(new zorvane::DataSource(Query, this))
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Search Result"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(688, 453);
    Query.setDatabaseName(tableDirectory.toStdString());

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(rect());
    buildIndexPage();
    buildTechNotePage();
    // Key preview: the window sees every key before the control with the focus.
    qApp->installEventFilter(this);
}

TfrmResult::~TfrmResult()
{
    qApp->removeEventFilter(this);
    // The bound controls and their data source go before the query they use.
    delete PageControl;
    delete DataSource;
}

void TfrmResult::buildIndexPage()
{
    Index = new QWidget;
    Index->setObjectName(QStringLiteral("Index"));
    PageControl->addTab(Index, QStringLiteral("Index"));
    HeaderControl = new QHeaderView(Qt::Horizontal, Index);
    HeaderControl->setObjectName(QStringLiteral("HeaderControl"));
    const QStringList titles = {"Title", "Delphi Version", "Technote Source"};
    auto* model = new QStandardItemModel(0, titles.size(), HeaderControl);
    model->setHorizontalHeaderLabels(titles);
    HeaderControl->setModel(model);
    HeaderControl->setSectionResizeMode(QHeaderView::Fixed);
    HeaderControl->setSectionsClickable(false);
    HeaderControl->setStretchLastSection(false);
    HeaderControl->setMinimumSectionSize(0);
    HeaderControl->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    HeaderControl->setGeometry(8, 8, 300, 17);

    DBIndex = new DBGrid(*DataSource, {"Topic", "DelphiVersion", "TechnoteSource"}, Index);
    DBIndex->setObjectName(QStringLiteral("DBIndex"));
    DBIndex->move(8, 24);
    DBIndex->verticalHeader()->setDefaultSectionSize(DBIndex->fontMetrics().height() + 4);
    DBIndex->setColumnWidth(1, 91);
    DBIndex->setColumnWidth(2, 129);
    connect(DBIndex, &QAbstractItemView::clicked, this, &TfrmResult::DBIndexCellClick);
}

void TfrmResult::buildTechNotePage()
{
    TechNote = new QWidget;
    TechNote->setObjectName(QStringLiteral("TechNote"));
    PageControl->addTab(TechNote, QStringLiteral("TechNote"));

    Topic = new DBEdit(*DataSource, QStringLiteral("Topic"), TechNote);
    Topic->setObjectName(QStringLiteral("Topic"));
    Topic->setGeometry(16, 24, 289, 21);
    DelphiVersion = comboBox(TechNote, "DelphiVersion", {"1.0", "2.0", "3.0"}, QRect(328, 24, 49, 21));
    Category = comboBox(TechNote, "Category",
                        {"ActiveX", "Communications", "Components", "Database", "File Handling", "Printing",
                         "Reporting", "System"},
                        QRect(16, 72, 297, 21));
    TechnoteSource = new DBEdit(*DataSource, QStringLiteral("TechnoteSource"), TechNote);
    TechnoteSource->setObjectName(QStringLiteral("TechnoteSource"));
    TechnoteSource->setGeometry(328, 72, 289, 21);
    Information = new DBMemo(*DataSource, QStringLiteral("Technote"), TechNote);
    Information->setObjectName(QStringLiteral("Information"));
    Information->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Label1 = label(TechNote, "Label1", "To&pic : ", 8, 8, Topic);
    Label3 = label(TechNote, "Label3", "Delphi &Version :", 320, 8, nullptr);
    Label2 = label(TechNote, "Label2", "&Category :", 8, 56, Category);
    Label4 = label(TechNote, "Label4", "Technote Source/&Author :", 320, 56, TechnoteSource);
    Label5 = label(TechNote, "Label5", "T&echnote :", 8, 104, Information);

    setTabOrder(Topic, DelphiVersion);
    setTabOrder(DelphiVersion, Category);
    setTabOrder(Category, TechnoteSource);
    setTabOrder(TechnoteSource, Information);
}

void TfrmResult::showEvent(QShowEvent* event)
{
    move(200, 108);
    FormShow();
    QDialog::showEvent(event);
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
