#include "FieldBinding.h"

#include <QMenu>
#include <map>
#include <QTimer>
#include <QWidget>

namespace zorvane {

FieldBinding::FieldBinding(DataSource& source, QString fieldName)
    : link_(source)
    , fieldName_(std::move(fieldName))
{
}

QString FieldBinding::storedText() const
{
    const auto* cursor = link_.activeDataSet();
    if (!cursor)
        return {};
    return QString::fromStdString(cursor->text(fieldName_.toStdString()));
}

int FieldBinding::width() const
{
    const auto* cursor = link_.activeDataSet();
    if (!cursor)
        return 0;
    const auto field = cursor->fieldByName(fieldName_.toStdString());
    return field.kind == FieldKind::Text ? static_cast<int>(field.width) : 0;
}

FieldBinding::Shown FieldBinding::current() const
{
    const auto* cursor = link_.dataSet();
    if (!cursor)
        return {};
    const auto key = cursor->currentKey();
    return {key ? std::optional(key->rowid) : std::nullopt, cursor->state() == CursorState::Insert};
}

void FieldBinding::markShown()
{
    pending_ = false;
    shown_ = current();
}

bool FieldBinding::showsSameRecord() const { return shown_ && shown_->rowid && *shown_ == current(); }

void FieldBinding::handOver(const QString& text, QWidget* control)
{
    auto* cursor = link_.dataSet();
    if (!pending_ || !cursor)
        return;
    try {
        cursor->setText(fieldName_.toStdString(), text.toStdString());
        pending_ = false;
    } catch (...) {
        QTimer::singleShot(0, control, [control] { control->setFocus(); });
        throw;
    }
}

void execEditMenu(QWidget* control, const QPoint& at, const FieldBinding& binding, const EditCommands& commands)
{
    struct Entry {
        const char* text;
        QKeySequence::StandardKey key;
        bool changes;
        bool enabled;
        const std::function<void()>* run;
    };
    const Entry entries[] = {
        {"&Undo", QKeySequence::Undo, true, commands.canUndo, &commands.undo},
        {"&Redo", QKeySequence::Redo, true, commands.canRedo, &commands.redo},
        {nullptr, QKeySequence::UnknownKey, false, false, nullptr},
        {"Cu&t", QKeySequence::Cut, true, commands.hasSelection, &commands.cut},
        {"&Copy", QKeySequence::Copy, false, commands.hasSelection, &commands.copy},
        {"&Paste", QKeySequence::Paste, true, true, &commands.paste},
        {"Delete", QKeySequence::Delete, true, commands.hasSelection, &commands.remove},
        {nullptr, QKeySequence::UnknownKey, false, false, nullptr},
        {"Select All", QKeySequence::SelectAll, false, true, &commands.selectAll},
    };
    QMenu menu(control);
    std::map<QAction*, const Entry*> chosenEntry;
    for (const auto& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        auto* action = menu.addAction(QObject::tr(entry.text));
        action->setShortcut(entry.key);
        action->setEnabled(entry.enabled);
        chosenEntry[action] = &entry;
    }
    auto* chosen = menu.exec(at);
    if (!chosen)
        return;
    const auto* entry = chosenEntry.at(chosen);
    if (entry->changes && !binding.beginChange())
        return;
    (*entry->run)();
}

}  // namespace zorvane
