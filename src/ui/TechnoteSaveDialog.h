#pragma once

#include <QFileDialog>

#include <functional>
#include <optional>

namespace zorvane {

// The save dialog of Extract: technote, text and all-files filters, default
// extension "TNT", a question before creating a new file and none before
// replacing one, an existing folder and a writable file required. It keeps
// the name and filter of its last confirmed run, and confirming moves the
// current directory to the chosen folder. It refuses the technote table's
// own files as it refuses a read-only file.
class TechnoteSaveDialog : public QFileDialog {
public:
    using FileTest = std::function<bool(const QString&)>;

    explicit TechnoteSaveDialog(FileTest belongsToTable, QWidget* parent = nullptr);

    // The confirmed file name; none when the user cancelled.
    std::optional<QString> Execute();

protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    FileTest belongsToTable_;
    QString lastName_;
    QString lastFilter_;
};

}  // namespace zorvane
