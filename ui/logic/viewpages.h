#pragma once

// A tab's view, with a message in its place while there is nothing to show
// (or it is still being made on a worker). The keyboard stays in the tab
// across the switch: a tab shown by its key keeps it before its view is ready,
// and never loses it to the next widget in the window when the view hides.

#include <QStackedWidget>

class QLabel;

class TViewPages final : public QStackedWidget {
public:
  TViewPages(QWidget* view, QLabel* message, QWidget* parent);

  void ShowView();
  void ShowMessage(const QString& text);
  [[nodiscard]] bool ShowingMessage() const;

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  void Switch(QWidget* page);

  QWidget* view_;
  QLabel* message_;
};
