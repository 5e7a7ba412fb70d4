#pragma once

#include "BoundTextControl.h"
#include "MemoText.h"

#include <QPlainTextEdit>

namespace zorvane {

// A memo bound to a memo field; Enter starts a new line. The field holds its
// lines separated by CR LF; the memo writes back exactly the text it shows,
// whatever separators and line ends it holds, apart from what was typed.
class DBMemo : public BoundTextControl<QPlainTextEdit> {
public:
    DBMemo(DataSource& source, const QString& fieldName, QWidget* parent = nullptr);

    // The width the text is laid out in: the viewport less the document's margins.
    qreal lineWidth() const;

protected:
    void showField() override;
    QString typedText() const override;
    bool hasSelection() const override { return textCursor().hasSelection(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    MemoText shownText() const;
    void show(const MemoText& memoText);
    void keepCaret(const QString& before, const QString& after, const QTextCursor& caret, int scrolled);

    bool showing_ = false;
};

}  // namespace zorvane
