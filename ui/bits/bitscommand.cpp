#include "ui/bits/bitscommand.h"

#include <QListWidget>

#include <algorithm>

TBitsCommand::TBitsCommand(QListWidget* list, int row, QString text, int stroke)
    : QUndoCommand(QStringLiteral("alternar bit")), list_(list),
      stroke_(stroke), changes_{{row, list->item(row)->text(), std::move(text)}} {}

void TBitsCommand::redo() {
  for (const TChange& change : changes_) list_->item(change.row)->setText(change.after);
}

void TBitsCommand::undo() {
  std::for_each(changes_.rbegin(), changes_.rend(),
                [this](const TChange& change) { list_->item(change.row)->setText(change.before); });
}

int TBitsCommand::id() const { return 0x4269; }

bool TBitsCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = static_cast<const TBitsCommand*>(other);
  if (next->stroke_ != stroke_ || next->list_ != list_) return false;
  for (const TChange& change : next->changes_) {
    auto held = std::find_if(changes_.begin(), changes_.end(),
                             [&](const TChange& mine) { return mine.row == change.row; });
    if (held != changes_.end()) {
      held->after = change.after;
    } else {
      changes_.push_back(change);
    }
  }
  return true;
}
