#pragma once

// "Lógica": a window of its own beside the main one (Ctrl+L there) for the
// logic a small PROM holds. An editor for a description, checked as one types
// on a worker thread, its faults listed under it; Apply replaces the list's
// items with the description's image (one undo step of the list); Equations
// writes the minimal equations of Generate's image into the editor, on a
// worker thread that Esc stops. Beside them the truth table of the list's
// image, live, with a filter. Closing hides it: the text stays while the
// program runs, and is written only when the user saves it.

#include "core/binimage.h"
#include "logic/logic.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThreadPool;
class QTimer;
class TChipChoice;
class TDialogs;
class TListWorkbench;
class TLogicEditor;
class TTruthTable;

class TLogicWindow final : public QWidget {
  Q_OBJECT

public:
  using TTargetSource = std::function<prombin::TTargetDevice()>;

  // parent: the main window; this one closes with it. target: the main
  // window's target, under which Apply makes the items.
  TLogicWindow(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
               TTargetSource target, QWidget* parent);
  ~TLogicWindow() override;

  // Shows the window, or raises it when open.
  void Open();
  // Reads a description (or PLA) into the editor as Open... does; false
  // after the message when it cannot be read.
  bool OpenPath(const QString& path);

  [[nodiscard]] TLogicEditor* Editor() const { return editor_; }
  // The truth table, brought up to date with the list first.
  [[nodiscard]] TTruthTable* Table();
  // The data bits' names of the last description read without faults or
  // applied ("/NAME" for an active-low one), bit 0 first; empty before one.
  [[nodiscard]] const QStringList& DataNames() const { return dataNames_; }

  // The check waits for a pause in typing; this starts it at once.
  void CheckNow();
  // The faults shown are those of the text and chip as they are now.
  [[nodiscard]] bool Checked() const { return checked_ == requested_; }
  // The filter waits for a pause in typing; this applies it at once.
  void FilterNow();
  // An equations run is going on.
  [[nodiscard]] bool Running() const { return running_; }

public Q_SLOTS:
  void Apply();
  void Equations();
  void OpenFile();
  void Save();
  void SaveAs();
  // Esc: stops a run of the equations, else closes the window.
  void Escape();

Q_SIGNALS:
  void dataNamesChanged(const QStringList& names);

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  void TextChanged();
  void StartCheck();
  void ShowFaults(const std::vector<prombin::logic::TFault>& faults, std::size_t count);
  void TakeNames(const prombin::logic::TNames& names, const std::vector<bool>& activeLow,
                 int dataBits);
  void ListChanged();
  void EnsureTable();
  void UpdateFilter();
  void ShowCount();
  void GoToFault(int row);
  bool WriteFile(const QString& path);
  void SetPath(const QString& path);
  void ReplaceText(const QString& text);
  void EquationsDone(const std::string& text, bool cancelled, int generation);
  void SetRunning(bool running);
  [[nodiscard]] std::optional<prombin::logic::TChipShape> Shape() const;

  QPointer<TListWorkbench> workbench_;
  QListWidget* list_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  TTargetSource target_;

  TLogicEditor* editor_;
  QListWidget* faults_;
  QLineEdit* filter_;
  QLabel* count_;
  TTruthTable* table_;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* apply_;
  QPushButton* equations_;
  QTimer* checkDue_;
  QTimer* filterDue_;
  QTimer* progressDue_;
  QTimer* tableDue_;
  QThreadPool* pool_;

  int requested_ = 0; // changes of the text or chip so far
  int checked_ = 0;   // the change whose faults are shown
  std::vector<prombin::logic::TFault> shownFaults_;
  prombin::logic::TNames names_; // of the last text read without faults
  std::vector<bool> activeLow_;
  bool haveNames_ = false;
  QStringList dataNames_;
  bool tableStale_ = true;
  prombin::logic::TNames tableNames_; // the table's, complete: what the filter reads
  QString filterFault_;
  QString path_; // the file opened or saved last; empty for none

  bool running_ = false;
  int run_ = 0; // the current run of the equations
  std::shared_ptr<std::atomic<bool>> cancel_;
};
