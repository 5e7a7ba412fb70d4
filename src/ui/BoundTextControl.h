#pragma once

#include "BoundControl.h"
#include "DeferredFailures.h"
#include "FieldBinding.h"
#include "FocusReason.h"
#include "TextKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace zorvane {

// The rules every bound edit and memo follows, over the Qt text widget it
// extends: the first key that changes the text starts editing (and does
// nothing where nothing may change), Escape shows the field again, and the
// typed text is handed over when the focus moves on.
template <class TextWidget>
class BoundTextControl : public TextWidget, public BoundControl {
public:
    BoundTextControl(DataSource& source, const QString& fieldName, bool multiline, QWidget* parent)
        : TextWidget(parent)
        , binding_(source, fieldName)
        , multiline_(multiline)
    {
        source.attach(this);
    }
    ~BoundTextControl() override
    {
        if (auto* source = binding_.source())
            source->detach(this);
    }

    QString fieldName() const override { return binding_.fieldName(); }
    void handOver() override { binding_.handOver(typedText(), this); }
    bool takeFocus() override
    {
        if (!this->isVisible() || !this->isEnabled())
            return false;
        this->setFocus();
        return true;
    }

protected:
    // Shows the field's stored value, dropping what was typed.
    virtual void showField() = 0;
    // The control's text as the field stores it.
    virtual QString typedText() const = 0;
    // An input method composing over a selection removes it.
    virtual bool hasSelection() const = 0;

    // Connects the data source's notifications to showField.
    void followField()
    {
        auto* source = binding_.source();
        // Reactions to the cursor keep a failure for the application's guard.
        const auto show = [this] { DeferredFailures::react([this] { showField(); }); };
        for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::currentRecordChanged,
                            &DataSource::editStateChanged})
            QObject::connect(source, signal, this, show);
        QObject::connect(source, &DataSource::fieldWritten, this, [this, show](const QString& name) {
            if (name.compare(binding_.fieldName(), Qt::CaseInsensitive) == 0)
                show();
        });
        // Without its data source the control shows nothing.
        QObject::connect(source, &QObject::destroyed, this, show);
        showField();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            showField();
            event->ignore();  // the window may still want its Escape
            return;
        }
        if (changesText(*event, multiline_) && !binding_.beginChange()) {
            event->accept();
            return;
        }
        TextWidget::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (changesText(*event, hasSelection()) && !binding_.beginChange()) {
            event->accept();
            return;
        }
        TextWidget::inputMethodEvent(event);
    }

    void dropEvent(QDropEvent* event) override
    {
        if (!binding_.beginChange()) {
            event->ignore();
            return;
        }
        TextWidget::dropEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        TextWidget::focusOutEvent(event);
        if (movesWithinWindow(*event))
            handOver();
    }

    FieldBinding binding_;

private:
    bool multiline_;
};

}  // namespace zorvane
