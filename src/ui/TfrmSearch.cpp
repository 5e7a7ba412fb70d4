#include "TfrmSearch.h"

#include "CentredOnScreen.h"
#include "ErrorGuard.h"
#include "FormParts.h"
#include "Forms.h"
#include "GuardedSlot.h"
#include "TfrmResult.h"
#include "UpperCaseValidator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace zorvane {

QString resultCaption(qint64 count) { return QStringLiteral("Search Result - %1 Technote(s) found").arg(count); }

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint,
                    QStyle::StandardPixmap glyph, const QRect& geometry)
{
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    setSpokenName(*button, spokenCaption(button->text()), button->toolTip());
    button->setGeometry(geometry);
    button->setAutoDefault(true);  // Enter presses the button that has the focus
    return button;
}

}  // namespace

TfrmSearch::TfrmSearch(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("SQL Search"));
    setFont(formFont());
    setFixedSize(348, 113);

    Search = new QGroupBox(QStringLiteral("&Text to search for :"), this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setGeometry(8, 8, 329, 65);
    SearchText = new QLineEdit(Search);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    SearchText->setToolTip(QStringLiteral("Text to search for in topics"));
    setSpokenName(*SearchText, spokenCaption(Search->title()), SearchText->toolTip());
    SearchText->setGeometry(16, 24, 297, 21);
    SearchText->setValidator(new UpperCaseValidator(SearchText));
    SearchText->setMaxLength(std::numeric_limits<int>::max());

    SearchBitBtn = button(this, "SearchBitBtn", "Searc&h", "Begin search", QStyle::SP_DialogOkButton,
                          QRect(168, 80, 83, 25));
    SearchBitBtn->setDefault(true);
    CancelBitBtn = button(this, "CancelBitBtn", "Ca&ncel", "Cancel search", QStyle::SP_DialogCancelButton,
                          QRect(256, 80, 83, 25));
    connect(SearchBitBtn, &QPushButton::clicked, this, guardedSlot(this, &TfrmSearch::searchPressed));
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(SearchText, SearchBitBtn);
    setTabOrder(SearchBitBtn, CancelBitBtn);
    new CentredOnScreen(*this, CentredOnScreen::Showings::Every);
}

void TfrmSearch::showEvent(QShowEvent* event)
{
    SearchText->setFocus();
    QDialog::showEvent(event);
}

// The button's result comes first; the dialog closes only once the search,
// and the result window it shows, are over, a failure reported on the way.
void TfrmSearch::searchPressed()
{
    setResult(QDialog::Accepted);
    runGuarded([this] { SearchBitBtnClick(); });
    done(QDialog::Accepted);
}

void TfrmSearch::SearchBitBtnClick()
{
    auto& query = frmResult->Query;
    query.Close();
    query.setSearchText(SearchText->text().toStdString());
    query.Open();
    frmResult->setWindowTitle(resultCaption(query.recordCount()));
    frmResult->standOver(*this);
    frmResult->exec();
}

}  // namespace zorvane
