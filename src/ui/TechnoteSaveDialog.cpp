#include "TechnoteSaveDialog.h"

#include "NameOnlyIconProvider.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>

namespace zorvane {
namespace {

const QString title = QStringLiteral("Save technote");

}  // namespace

TechnoteSaveDialog::TechnoteSaveDialog(FileTest belongsToTable, QWidget* parent)
    : QFileDialog(parent, title)
    , belongsToTable_(std::move(belongsToTable))
{
    setObjectName(QStringLiteral("SaveDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    // The dialog lives as long as the program and watches the folder it last
    // showed, often the table's own: it must never open a file to look at it.
    setIconProvider(&NameOnlyIconProvider::shared());
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({QStringLiteral("Technote (*.tnt)"), QStringLiteral("Text files (*.txt)"),
                    QStringLiteral("All Files (*.*)")});
    setDefaultSuffix(QStringLiteral("TNT"));
    lastFilter_ = nameFilters().first();
    // The name completer lists a folder once a thread has read it, and then
    // shows its list whether or not the dialog is still open.
    for (auto* completer : findChildren<QCompleter*>())
        completer->popup()->installEventFilter(this);
}

bool TechnoteSaveDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !isVisible())
        QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide, Qt::QueuedConnection);
    return QFileDialog::eventFilter(watched, event);
}

void TechnoteSaveDialog::hideEvent(QHideEvent* event)
{
    for (auto* completer : findChildren<QCompleter*>())
        completer->popup()->hide();
    QFileDialog::hideEvent(event);
}

std::optional<QString> TechnoteSaveDialog::Execute()
{
    // What a cancelled run changed is forgotten.
    selectNameFilter(lastFilter_);
    selectFile(lastName_);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    lastName_ = selectedFiles().value(0);
    lastFilter_ = selectedNameFilter();
    QDir::setCurrent(QFileInfo(lastName_).absolutePath());
    return lastName_;
}

void TechnoteSaveDialog::accept()
{
    const auto name = selectedFiles().value(0);
    const QFileInfo file(name);
    if (name.isEmpty() || file.isDir()) {
        QFileDialog::accept();  // opens the folder
        return;
    }
    if (!file.absoluteDir().exists()) {
        QMessageBox::warning(this, title, tr("%1\nThe folder does not exist.\nCheck the path.").arg(name));
        return;
    }
    if (belongsToTable_(file.absoluteFilePath())) {
        QMessageBox::warning(
            this, title, tr("%1\nThis file belongs to the open technote table.\nUse a different name.").arg(name));
        return;
    }
    if (file.exists() && !file.isWritable()) {
        QMessageBox::warning(this, title, tr("%1\nThis file is read-only.\nUse a different name.").arg(name));
        return;
    }
    if (!file.exists() &&
        QMessageBox::question(this, title, tr("%1\nThis file does not exist.\nDo you want to create it?").arg(name)) !=
            QMessageBox::Yes)
        return;
    QFileDialog::accept();
}

}  // namespace zorvane
