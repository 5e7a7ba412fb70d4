#pragma once

#include "BoundTextControl.h"

#include <QPlainTextEdit>

namespace zorvane {

// A memo bound to a memo field; Enter starts a new line. The field holds its
// lines separated by CR LF.
class DBMemo : public BoundTextControl<QPlainTextEdit> {
public:
    DBMemo(DataSource& source, const QString& fieldName, QWidget* parent = nullptr);

    // The width the text is laid out in: the viewport less the document's margins.
    qreal lineWidth() const;

protected:
    void showField() override;
    QString typedText() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void keepCaret(const QString& before, const QString& after, const QTextCursor& caret, int scrolled);

    bool showing_ = false;
};

// Memo text as the field stores it (CR LF) and as the widget holds it (LF).
QString fieldTextOf(const QString& memoText);
QString memoTextOf(const QString& fieldText);

}  // namespace zorvane
