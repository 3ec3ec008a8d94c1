#pragma once

// A bit toggled, or a stroke of bits drawn with the button held: the items'
// texts replaced, one undo step for the whole stroke. Each toggle is pushed as
// a command of its own; those of one stroke merge into the first.

#include <QString>
#include <QUndoCommand>

#include <vector>

class QListWidget;

class TBitsCommand final : public QUndoCommand {
public:
  // The item at row gets text; stroke tells which toggles belong together.
  TBitsCommand(QListWidget* list, int row, QString text, int stroke);

  void redo() override;
  void undo() override;
  [[nodiscard]] int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

private:
  struct TChange {
    int row;
    QString before;
    QString after;
  };

  QListWidget* list_;
  int stroke_;
  std::vector<TChange> changes_; // in the order made; an item once, with its first text
};
