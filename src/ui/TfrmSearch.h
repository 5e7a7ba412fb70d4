#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zorvane {

// The search dialog: asks for a piece of text and shows the technotes whose
// topic contains it in the result window, which it opens on top of itself.
class TfrmSearch : public QDialog {
public:
    explicit TfrmSearch(QWidget* parent = nullptr);

    QGroupBox* Search;
    QLineEdit* SearchText;
    QPushButton* SearchBitBtn;
    QPushButton* CancelBitBtn;

    void SearchBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void searchPressed();
};

// "Search Result - N Technote(s) found"
QString resultCaption(qint64 count);

}  // namespace zorvane
