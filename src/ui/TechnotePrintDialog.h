#pragma once

#include <QPrintDialog>

namespace zorvane {

// The main window's print dialog: the printer and its settings take effect;
// the page range, selection and print-to-file choices are offered and kept,
// but the technote is always printed whole, as one job.
class TechnotePrintDialog : public QPrintDialog {
    Q_OBJECT

public:
    TechnotePrintDialog(QPrinter* printer, QWidget* parent);

    void accept() override;
};

}  // namespace zorvane
