#pragma once

// The Aldfaer folder box. Entering it with Tab does not select its text, so a key typed next
// edits the folder instead of replacing it.

#include <QFocusEvent>
#include <QLineEdit>

class FolderLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override {
        const int cursor = cursorPosition();
        const bool hadSelection = hasSelectedText();
        QLineEdit::focusInEvent(event);
        if (!hadSelection && hasSelectedText()) {
            setCursorPosition(cursor);
        }
    }
};
