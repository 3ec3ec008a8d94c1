#pragma once

// The changes to the window's list, one undo command for each kind. Each
// touches only the list and its selection.

#include <QStringList>
#include <QUndoCommand>

class QListWidget;

// Items inserted at one row: Add, paste and import.
class TInsertItems final : public QUndoCommand {
public:
  // select: the last new item becomes the selected one, and undo selects again
  // what was selected before (paste, import); Add leaves the selection alone.
  TInsertItems(QListWidget* list, int row, QStringList items, bool select, const QString& text);
  void redo() override;
  void undo() override;

private:
  QListWidget* list_;
  int row_;
  QStringList items_;
  bool select_;
  int selectedBefore_;
};

// The Delete command: afterwards nothing is selected; undo selects the item again.
class TRemoveItem final : public QUndoCommand {
public:
  TRemoveItem(QListWidget* list, int row);
  void redo() override;
  void undo() override;

private:
  QListWidget* list_;
  int row_;
  QString item_;
};

// One item moved from one row to another; it stays selected.
class TMoveItem final : public QUndoCommand {
public:
  TMoveItem(QListWidget* list, int from, int to);
  void redo() override;
  void undo() override;

private:
  void Move(int from, int to);

  QListWidget* list_;
  int from_;
  int to_;
};

// One item's text replaced by another (a bit toggled); the selection stays as it is.
class TReplaceItem final : public QUndoCommand {
public:
  TReplaceItem(QListWidget* list, int row, QString text, const QString& name);
  void redo() override;
  void undo() override;

private:
  QListWidget* list_;
  int row_;
  QString before_;
  QString after_;
};
