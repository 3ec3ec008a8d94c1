#pragma once

// The window's edit field: optional forced upper case, and the whole text
// selected on entry by Tab, on the first click that brings the focus, and on Enter.

#include <QLineEdit>

class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase)

public:
  explicit TEdit(QWidget* parent = nullptr);

  [[nodiscard]] bool upperCase() const;
  void setUpperCase(bool on);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void KeepCursorInText();

  bool selectOnPress_ = false;
};
