#include "TAboutBox.h"

#include "CentredOnScreen.h"
#include "FormParts.h"
#include "ToolbarImages.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace zorvane {
namespace {

QLabel* label(QWidget* parent, const QString& text, int left, int top, int wrapWidth = 0)
{
    auto* label = new QLabel(text, parent);
    if (wrapWidth > 0) {
        label->setWordWrap(true);
        label->setFixedWidth(wrapWidth);
    }
    label->adjustSize();
    label->move(left, top);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFont(formFont());
    setFixedSize(323, 276);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 305, 233);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 32, 32);
    ProgramIcon->setPixmap(programIcon().pixmap(32, 32));

    ProductName = label(Panel1, QStringLiteral("Zorvane"), 56, 16);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Version = label(Panel1, QStringLiteral("Version 1.00.000"), 56, 40);
    Version->setObjectName(QStringLiteral("Version"));
    label(Panel1, QStringLiteral("A library of technotes for programmers."), 56, 64, 241);
    label(Panel1, QStringLiteral("Written by the Zorvane team."), 56, 100);
    label(Panel1, QStringLiteral("Copyright (c) 2026 the Zorvane authors."), 56, 124);
    label(Panel1, QStringLiteral("Free to use, copy and share, with no warranty of any kind."), 56, 148, 241);
    label(Panel1, QStringLiteral("Built with Qt and SQLite."), 56, 184);
    label(Panel1, QStringLiteral("Your technotes stay yours."), 56, 208);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(124, 248, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    new CentredOnScreen(*this, CentredOnScreen::Showings::FirstOnly);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // It has no cancel button: Escape leaves it open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zorvane
