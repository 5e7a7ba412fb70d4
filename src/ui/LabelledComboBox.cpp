#include "LabelledComboBox.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace zorvane {
namespace {

class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* labelledComboBoxes(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    if (!box || className != QLatin1String("QComboBox") || box->accessibleName().isEmpty())
        return nullptr;
    return new LabelledComboBox(box);
}

}  // namespace

void nameByAccessibleName(QComboBox& box)
{
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboBoxes);
        return true;
    }();
    (void)installed;
    // Qt may have made its own interface while the box had no name yet: drop
    // it, and ours is made when one is next asked for.
    if (auto* made = QAccessible::queryAccessibleInterface(&box); made && !dynamic_cast<LabelledComboBox*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // The text field inside an editable box is what has the focus while typing.
    if (auto* field = box.lineEdit())
        field->setAccessibleName(box.accessibleName());
}

}  // namespace zorvane
