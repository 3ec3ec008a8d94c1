#include "ui/list/listcommands.h"

#include <QListWidget>

TInsertItems::TInsertItems(QListWidget* list, int row, QStringList items, bool select,
                           const QString& text)
    : QUndoCommand(text), list_(list), row_(row), items_(std::move(items)), select_(select),
      selectedBefore_(list->selectionModel()->hasSelection() ? list->currentRow() : -1) {}

void TInsertItems::redo() {
  list_->insertItems(row_, items_); // one insertion for the model, however many items
  if (select_) {
    const int last = row_ + static_cast<int>(items_.size()) - 1;
    list_->setCurrentRow(last);
    list_->scrollToItem(list_->item(last));
  }
}

void TInsertItems::undo() {
  list_->model()->removeRows(row_, static_cast<int>(items_.size()));
  if (select_) list_->setCurrentRow(selectedBefore_);
}

TRemoveItem::TRemoveItem(QListWidget* list, int row)
    : QUndoCommand(QStringLiteral("apagar item")), list_(list), row_(row),
      item_(list->item(row)->text()) {}

void TRemoveItem::redo() {
  delete list_->takeItem(row_);
  // A single-selection view selects the next item by itself; nothing stays selected.
  list_->setCurrentRow(-1);
}

void TRemoveItem::undo() {
  list_->insertItem(row_, item_);
  list_->setCurrentRow(row_);
}

TMoveItem::TMoveItem(QListWidget* list, int from, int to)
    : QUndoCommand(QStringLiteral("mover item")), list_(list), from_(from), to_(to) {}

void TMoveItem::redo() { Move(from_, to_); }

void TMoveItem::undo() { Move(to_, from_); }

void TMoveItem::Move(int from, int to) {
  QListWidgetItem* item = list_->takeItem(from);
  list_->insertItem(to, item);
  list_->setCurrentRow(to);
  list_->scrollToItem(item);
}

TReplaceItem::TReplaceItem(QListWidget* list, int row, QString text, const QString& name)
    : QUndoCommand(name), list_(list), row_(row), before_(list->item(row)->text()),
      after_(std::move(text)) {}

void TReplaceItem::redo() { list_->item(row_)->setText(after_); }

void TReplaceItem::undo() { list_->item(row_)->setText(before_); }
