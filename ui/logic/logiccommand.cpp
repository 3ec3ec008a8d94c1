#include "ui/logic/logiccommand.h"

#include <QListWidget>

TReplaceList::TReplaceList(QListWidget* list, QStringList items, const QString& name)
    : QUndoCommand(name), list_(list), after_(std::move(items)),
      selectedBefore_(list->selectionModel()->hasSelection() ? list->currentRow() : -1) {
  before_.reserve(list->count());
  for (int row = 0; row < list->count(); ++row) before_.append(list->item(row)->text());
}

void TReplaceList::redo() { Fill(after_, -1); }

void TReplaceList::undo() { Fill(before_, selectedBefore_); }

void TReplaceList::Fill(const QStringList& items, int selected) {
  list_->clear();
  list_->insertItems(0, items); // one insertion for the model, however many items
  list_->setCurrentRow(selected);
  if (selected >= 0) list_->scrollToItem(list_->item(selected));
}
