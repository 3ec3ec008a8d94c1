#include "ui/tedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

namespace {

// Upper-cases and never refuses a character. validate() rather than fixup():
// QLineEdit runs validate() on typing, pasting and setText alike, fixup() only
// on editing finished.
class UpperCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  // Both: a redo can shrink the text under a cursor that stays where it was.
  connect(this, &QLineEdit::textChanged, this, &TEdit::KeepCursorInText);
  connect(this, &QLineEdit::cursorPositionChanged, this, &TEdit::KeepCursorInText);
}

bool TEdit::upperCase() const {
  return dynamic_cast<const UpperCaseValidator*>(validator()) != nullptr;
}

void TEdit::setUpperCase(bool on) {
  if (on == upperCase()) return;
  if (on) {
    setValidator(new UpperCaseValidator(this));
    setText(text()); // what is already there follows the rule too
  } else {
    delete validator();
    setValidator(nullptr);
  }
}

// Qt's own undo and redo can leave the cursor past the end of the text (a
// redone clear() on Qt 6.4), and clear() does not move it back; what is typed
// next would then go in after the spaces Qt pads the text with.
void TEdit::KeepCursorInText() {
  if (cursorPosition() > text().size()) setCursorPosition(static_cast<int>(text().size()));
}

void TEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event); // Tab and Backtab already select all here
  selectOnPress_ = event->reason() == Qt::MouseFocusReason;
}

void TEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event); // places the cursor and drops the selection
  if (selectOnPress_) {
    selectOnPress_ = false;
    selectAll();
  }
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) selectAll();
}
