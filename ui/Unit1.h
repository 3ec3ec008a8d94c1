#pragma once

// Form1, the program's one window. Unit1.ui holds its controls; Timer1Timer
// derives every display from them on each tick, and the button handlers run
// the commands over the core functions. No control of the first form has a
// change handler; the list's workbench (paste, import, copy, move, undo, the
// status line) works beside them through actions and the list's own signals.

#include "ui/liststatus.h"

#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QDragMoveEvent;
class QMimeData;
class QTimer;
class QUndoCommand;
class QUndoStack;
class TDialogs;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
  Q_OBJECT

public:
  // Receives whatever a handler lets escape; must not throw.
  using TErrorHandler = std::function<void(std::exception_ptr)>;

  TForm1(TDialogs& dialogs, TErrorHandler onError, QWidget* parent = nullptr);
  ~TForm1() override;

public Q_SLOTS:
  void FormCreate();
  void Timer1Timer();
  void BitBtn1Click();
  void SpeedButton1Click();
  void btndelClick();
  void btngerabinClick();
  void Button1Click();

  // The list's actions, in its context menu and on their keys.
  void actDesfazerExecute();
  void actRefazerExecute();
  void actCopiarItemExecute();
  void actCopiarListaExecute();
  void actColarExecute();
  void actImportarExecute();
  void actMoverCimaExecute();
  void actMoverBaixoExecute();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  using THandler = void (TForm1::*)();

  // Qt must never see an exception: every handler is entered through here.
  void Guard(THandler handler) noexcept;
  template <class Action> void Guard(Action&& action) noexcept {
    try {
      action();
    } catch (...) {
      onError_(std::current_exception());
    }
  }
  void BindClick(QAbstractButton* button, THandler handler);
  void SetUpList();
  QAction* AddListAction(const QString& text, const QList<QKeySequence>& keys,
                         Qt::ShortcutContext context, THandler handler);
  void AddListSeparator();

  // Every change to the list goes through here, onto the undo stack.
  void Push(QUndoCommand* command);
  void InsertItems(QStringList items, const QString& name);
  void ImportFiles(const QStringList& paths);
  void MoveSelected(int to);
  void DropMove(QDropEvent* event);
  void DropFiles(QDropEvent* event);
  bool FilterEvent(QObject* watched, QEvent* event);
  [[nodiscard]] int SelectedRow() const;

  void ListChanged();
  void SelectionChanged();
  void UpdateActions();
  void UpdateStatus();
  void EnsureFacts();

  void SetEnabled(QWidget* control, bool enabled);
  void SetVisible(QWidget* control, bool visible);
  void FocusWindowIfInside(QWidget* control);

  std::unique_ptr<Ui::TForm1> ui;
  QTimer* Timer1;
  TDialogs& dialogs_;
  TErrorHandler onError_;

  QUndoStack* undo_;
  bool editing_ = false; // one of our commands is changing the list
  TListFacts facts_;     // follows every change of the list
  QTimer* statusDue_;    // one status update after a burst of changes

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

// The local files among dropped data, in order.
[[nodiscard]] QStringList DroppedFiles(const QMimeData* data);
// Accepts a drag that brings local files, refuses any other.
void AcceptFiles(QDragMoveEvent* event);
