#include "TechnotePrintDialog.h"

#include "NameOnlyIconProvider.h"

#include <QLineEdit>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>

namespace zorvane {
namespace {

// Where Qt's CUPS support keeps the options it hands to the spooler with a
// job, as name, value, name, value... (PPK_CupsOptions in its private headers).
const auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QStringList withoutOption(const QStringList& namesAndValues, const QString& name)
{
    QStringList kept;
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2) {
        if (namesAndValues[i] != name)
            kept << namesAndValues[i] << namesAndValues[i + 1];
    }
    return kept;
}

}  // namespace

TechnotePrintDialog::TechnotePrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent)
{
    setObjectName(QStringLiteral("PrintDialog"));
    setOptions(PrintToFile | PrintPageRange | PrintSelection);
    // Its output file's completer lists the folders typed into it, the table's too.
    NameOnlyIconProvider::applyTo(*this);
}

void TechnotePrintDialog::accept()
{
    // Qt 6.4 judges the typed pages by the ranges the printer already holds,
    // set only after the check: a first page number was always refused as
    // bad syntax. Judged by the text itself, what is no range still is.
    auto* pages = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
    auto* typed = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
    if (pages && typed && pages->isChecked())
        printer()->setPageRanges(QPageRanges::fromString(typed->text()));
    QPrintDialog::accept();
    if (result() != Accepted)
        return;
    // The typed pages also go to the spooler, which would print only those
    // (and Qt never takes them back); the technote is printed whole.
    auto* engine = printer()->printEngine();
    engine->setProperty(cupsOptionsKey,
                        withoutOption(engine->property(cupsOptionsKey).toStringList(), QStringLiteral("page-ranges")));
}

}  // namespace zorvane
