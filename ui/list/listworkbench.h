#pragma once

// The window's list as a workbench: one undo stack for every change to it, its
// actions (context menu and keys), paste and import, moves by key and by drag,
// files dropped on the window, the status line and the item tooltips. TForm1
// creates it over its controls; the features beside the list reach the list
// through it.

#include "core/entry.h"
#include "ui/list/liststatus.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QListWidget;
class QMimeData;
class QTimer;
class QUndoCommand;
class QUndoStack;
class QWidget;
class TDialogs;

// What values coming into the list are read under: the window's target and conversion mode.
struct TValueRules {
  prombin::TTargetDevice target;
  prombin::TConversionMode mode;
  std::optional<std::uint8_t> fill; // a HEX or S-record file's gaps: the chip's blank, or none
};

class TListWorkbench final : public QObject {
  Q_OBJECT

public:
  // Receives whatever a handler lets escape; must not throw.
  using TErrorHandler = std::function<void(std::exception_ptr)>;
  using TRulesSource = std::function<TValueRules()>;

  // window: files dropped on it are imported; status: the line this class writes.
  TListWorkbench(QWidget* window, QListWidget* list, QLabel* status, TDialogs& dialogs,
                 TRulesSource rules, TErrorHandler onError);
  ~TListWorkbench() override;

  // A text field of the window: files dragged onto it go on to the window.
  void PassFileDrops(QWidget* field);
  // The entry keeps Ctrl+Y for its own redo, as it keeps Ctrl+Z and Ctrl+Shift+Z;
  // files dragged onto it go on to the window too.
  void KeepRedoKey(QWidget* entry);

  [[nodiscard]] QListWidget* List() const { return list_; }
  [[nodiscard]] QUndoStack* UndoStack() const { return undo_; }
  // -1 when nothing is selected.
  [[nodiscard]] int SelectedRow() const;

  // Every change to the list goes through here; the stack takes the command.
  // A change made to the list in any other way clears the history.
  void Push(QUndoCommand* command);
  // Add: the item at the end of the list; the selection stays as it is.
  void Append(const QString& item);
  // Delete: the selected item, if any; afterwards nothing is selected.
  void DeleteSelected();

  // An entry of the list's context menu, after those there, acting on its keys
  // within context; handler runs through Guard. The action belongs to this object.
  QAction* AddAction(const QString& text, const QList<QKeySequence>& keys,
                     Qt::ShortcutContext context, std::function<void()> handler);
  void AddSeparator();

  // Plain text another feature shows on the status line after the list's own
  // facts, in the order first set; empty text takes the part away.
  void SetStatusPart(const QString& key, const QString& text);
  // Where the parts that no longer fit on the status line are shown whole,
  // one to a line; the status line then ends before the first of them.
  void SetStatusOverflow(QLabel* overflow);
  // What another feature tells about an item (empty: nothing), asked for
  // when its tooltip shows, under the item's number and bytes.
  void AddItemTips(std::function<QString(int row)> tips);
  // The chip's size and blank byte, which Generate pads a smaller image with:
  // the status line's size, sum and CRC-32 are then the padded image's.
  void SetPadding(std::uint64_t size, std::optional<std::uint8_t> fill);

  // Qt must never see an exception: whatever action throws goes to the window's handler.
  template <class Action> void Guard(Action&& action) noexcept {
    try {
      std::forward<Action>(action)();
    } catch (...) {
      onError_(std::current_exception());
    }
  }

public Q_SLOTS:
  // The list's actions, in its context menu and on their keys.
  void actDesfazerExecute();
  void actRefazerExecute();
  void actCopiarItemExecute();
  void actCopiarListaExecute();
  void actColarExecute();
  void actImportarExecute();
  void actMoverCimaExecute();
  void actMoverBaixoExecute();

Q_SIGNALS:
  // Marks other features set on items (background, Qt::ToolTipRole) are no
  // change of the list; an item's own tooltip shows under its number and bytes.

  // The items' texts or order changed: once for each command, after it; at
  // once for a change made in another way.
  void itemsChanged();
  // The selected row is another one (-1: none); after a command, as itemsChanged.
  void selectedRowChanged(int row);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Runs a change of the list as one of ours: the history stays, the signals wait for its end.
  template <class Change> void Edit(Change&& change);
  void CreateActions();
  void ConnectUndo();
  void AcceptDrags();
  void FollowModel();
  void RepaintChangedRowsOnly();
  void InsertItems(QStringList items, const QString& name);
  void ImportFiles(const QStringList& paths);
  void MoveSelected(int to);
  void DropMove(QDropEvent* event);
  void DropFiles(QDropEvent* event);
  bool FilterEvent(QObject* watched, QEvent* event);
  bool FilterListEvent(QEvent* event);

  void Changed(bool items);
  void Settle();
  void UpdateActions();
  void UpdateStatus();
  void FitStatus(const QString& text, const std::vector<qsizetype>& partStarts);
  bool PaintStatus();
  void EnsureFacts();

  QWidget* window_;
  QListWidget* list_;
  QLabel* status_;
  TDialogs& dialogs_;
  TRulesSource rules_;
  TErrorHandler onError_;

  QUndoStack* undo_;
  bool editing_ = false;       // one of our commands is changing the list
  bool itemsDue_ = false;      // itemsChanged waits for the end of the command
  int selectedRow_ = -1;       // the row selectedRowChanged last told
  bool afterListDrag_ = false; // since a drag from the list began, no press in it
  TListFacts facts_;           // follows every change of the list
  QTimer* statusDue_;          // one status update after a burst of changes
  std::vector<std::pair<QString, QString>> statusParts_; // key and text
  QLabel* overflow_ = nullptr;
  qsizetype statusShown_ = -1; // characters the status line paints; -1: all
  std::vector<std::function<QString(int)>> itemTips_;
  QList<QWidget*> fields_;
  QWidget* entry_ = nullptr;

  QAction* actDesfazer = nullptr;
  QAction* actRefazer = nullptr;
  QAction* actCopiarItem = nullptr;
  QAction* actCopiarLista = nullptr;
  QAction* actColar = nullptr;
  QAction* actImportar = nullptr;
  QAction* actMoverCima = nullptr;
  QAction* actMoverBaixo = nullptr;
  QAction* actApagar = nullptr;
};

// For windows that outlive the workbench by a moment: actions go through its
// Guard while it is there; after it, what escapes has nobody left to tell.
template <class Action> void GuardWith(TListWorkbench* workbench, Action&& action) noexcept {
  if (workbench != nullptr) {
    workbench->Guard(std::forward<Action>(action));
    return;
  }
  try {
    std::forward<Action>(action)();
  } catch (...) {
  }
}

// The local files among dropped data, in order.
[[nodiscard]] QStringList DroppedFiles(const QMimeData* data);
// Accepts a drag that brings local files, refuses any other.
void AcceptFiles(QDragMoveEvent* event);
