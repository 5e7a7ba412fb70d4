#pragma once

#include "BoundControl.h"
#include "FieldBinding.h"

#include <QPlainTextEdit>

namespace zorvane {

// A memo bound to a memo field, with the rules of a bound edit; Enter starts
// a new line. The field holds its lines separated by CR LF.
class DBMemo : public QPlainTextEdit, public BoundControl {
public:
    DBMemo(DataSource& source, const QString& fieldName, QWidget* parent = nullptr);
    ~DBMemo() override;

    QString fieldName() const override { return binding_.fieldName(); }
    void handOver() override;
    bool takeFocus() override;

    // The width the text is laid out in: the viewport less the document's margins.
    qreal lineWidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showField();

    FieldBinding binding_;
    bool showing_ = false;
};

// Memo text as the field stores it (CR LF) and as the widget holds it (LF).
QString fieldTextOf(const QString& memoText);
QString memoTextOf(const QString& fieldText);

}  // namespace zorvane
