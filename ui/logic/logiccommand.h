#pragma once

// The list's items all replaced by others in one undoable step ("aplicar
// lógica"); undo brings back the items and the selection as they were.

#include <QStringList>
#include <QUndoCommand>

class QListWidget;

class TReplaceList final : public QUndoCommand {
public:
  TReplaceList(QListWidget* list, QStringList items, const QString& name);
  void redo() override;
  void undo() override;

private:
  void Fill(const QStringList& items, int selected);

  QListWidget* list_;
  QStringList before_;
  QStringList after_;
  int selectedBefore_;
};
