#include "ui/logic/viewpages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>

TViewPages::TViewPages(QWidget* view, QLabel* message, QWidget* parent)
    : QStackedWidget(parent), view_(view), message_(message) {
  addWidget(message_);
  addWidget(view_);
}

void TViewPages::ShowView() { Switch(view_); }

void TViewPages::ShowMessage(const QString& text) {
  message_->setText(text);
  Switch(message_);
}

bool TViewPages::ShowingMessage() const { return currentWidget() == message_; }

void TViewPages::Switch(QWidget* page) {
  const QWidget* focus = QApplication::focusWidget();
  const bool held = focus != nullptr && (focus == this || isAncestorOf(focus));
  // Taken before the view hides: Qt would hand it to the next widget in the window.
  if (held && page != view_) setFocus(Qt::OtherFocusReason);
  setCurrentWidget(page);
  if (held && page == view_) view_->setFocus(Qt::OtherFocusReason);
}

void TViewPages::focusInEvent(QFocusEvent* event) {
  QStackedWidget::focusInEvent(event);
  if (currentWidget() == view_) view_->setFocus(event->reason());
}
