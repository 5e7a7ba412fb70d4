#pragma once

#include <QFileDialog>

#include <optional>

namespace zorvane {

// The save dialog of Extract: technote, text and all-files filters, default
// extension "TNT", a question before creating a new file and none before
// replacing one, an existing folder and a writable file required. It keeps
// the name and filter of its last confirmed run, and confirming moves the
// current directory to the chosen folder.
class TechnoteSaveDialog : public QFileDialog {
public:
    explicit TechnoteSaveDialog(QWidget* parent = nullptr);

    // The confirmed file name; none when the user cancelled.
    std::optional<QString> Execute();

protected:
    void accept() override;

private:
    QString lastName_;
    QString lastFilter_;
};

}  // namespace zorvane
