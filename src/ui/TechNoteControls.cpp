#include "TechNoteControls.h"

#include "FormParts.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace zorvane {
namespace {

DBEdit* boundEdit(QWidget* page, DataSource& source, const char* field, const QRect& geometry, bool upperCase)
{
    auto* edit = new DBEdit(source, QString::fromLatin1(field), page);
    edit->setObjectName(QString::fromLatin1(field));
    edit->setGeometry(geometry);
    edit->setUpperCase(upperCase);
    return edit;
}

}  // namespace

TechNoteControls makeTechNoteControls(QWidget* page, DataSource& source, const TechNoteLists& lists)
{
    TechNoteControls c{};
    c.Topic = boundEdit(page, source, "Topic", QRect(16, 24, 289, 21), lists.upperCase);
    c.DelphiVersion = makeComboBox(page, "DelphiVersion", lists.versions, QRect(328, 24, 49, 21));
    c.Category = makeComboBox(page, "Category", lists.categories, QRect(16, 72, 297, 21));
    c.TechnoteSource = boundEdit(page, source, "TechnoteSource", QRect(328, 72, 289, 21), lists.upperCase);
    c.Information = new DBMemo(source, QStringLiteral("Technote"), page);
    c.Information->setObjectName(QStringLiteral("Information"));
    c.Information->setGeometry(16, 120, 601, 215);

    c.Label1 = makeLabel(page, "Label1", "To&pic : ", 8, 8, c.Topic);
    c.Label3 = makeLabel(page, "Label3", "Delphi &Version :", 320, 8,
                         lists.versionLabelNamesItsBox ? c.DelphiVersion : nullptr);
    c.Label2 = makeLabel(page, "Label2", "&Category :", 8, 56, c.Category);
    c.Label4 = makeLabel(page, "Label4", "Technote Source/&Author :", 320, 56, c.TechnoteSource);
    c.Label5 = makeLabel(page, "Label5", "T&echnote :", 8, 104, c.Information);

    QWidget::setTabOrder(c.Topic, c.DelphiVersion);
    QWidget::setTabOrder(c.DelphiVersion, c.Category);
    QWidget::setTabOrder(c.Category, c.TechnoteSource);
    QWidget::setTabOrder(c.TechnoteSource, c.Information);
    return c;
}

}  // namespace zorvane
