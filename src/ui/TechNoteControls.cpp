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

    // Each label names its control for screen readers too, also one whose accelerator focuses nothing.
    struct Caption {
        QLabel** label;
        const char* name;
        const char* text;
        QPoint at;
        QWidget* control;
        bool focusesControl;
    };
    const Caption captions[] = {
        {&c.Label1, "Label1", "To&pic : ", {8, 8}, c.Topic, true},
        {&c.Label3, "Label3", "Delphi &Version :", {320, 8}, c.DelphiVersion, lists.versionLabelNamesItsBox},
        {&c.Label2, "Label2", "&Category :", {8, 56}, c.Category, true},
        {&c.Label4, "Label4", "Technote Source/&Author :", {320, 56}, c.TechnoteSource, true},
        {&c.Label5, "Label5", "T&echnote :", {8, 104}, c.Information, true},
    };
    for (const auto& caption : captions) {
        *caption.label = makeLabel(page, caption.name, caption.text, caption.at.x(), caption.at.y(),
                                   caption.focusesControl ? caption.control : nullptr);
        setSpokenName(*caption.control, spokenCaption(QString::fromLatin1(caption.text)));
    }

    QWidget::setTabOrder(c.Topic, c.DelphiVersion);
    QWidget::setTabOrder(c.DelphiVersion, c.Category);
    QWidget::setTabOrder(c.Category, c.TechnoteSource);
    QWidget::setTabOrder(c.TechnoteSource, c.Information);
    return c;
}

}  // namespace zorvane
