#pragma once

// The Logic window's "Vetores" tab: an editor for a vector file (*.si) with
// its faults as one types, opened and saved as descriptions are; "Executar"
// (F5) runs the vectors against the list's image, through the description's
// names, on a worker thread, and shows the run as a timing diagram whose
// failures F8 and Shift+F8 step through, the editor's cursor on each one's
// vector. A change of the list, the chip or either text leaves the run
// stale until it runs again.

#include "logic/logic.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
class TChipChoice;
class TDialogs;
class TEditedFile;
class TFaultList;
class TListWorkbench;
class TLogicEditor;
class TTimingDiagram;
struct TVectorRun;

class TVectorsPanel final : public QWidget {
  Q_OBJECT

public:
  // The description read now, its faults shown; none when it has faults.
  using TLogicSource = std::function<std::optional<prombin::logic::TLogic>()>;

  TVectorsPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs, QThreadPool& pool,
                TLogicSource logic, QWidget* parent);
  ~TVectorsPanel() override;

  [[nodiscard]] TLogicEditor* Editor() const { return editor_; }
  [[nodiscard]] TTimingDiagram* Diagram() const { return diagram_; }
  [[nodiscard]] TEditedFile* File() const { return file_; }
  [[nodiscard]] bool Running() const { return running_; }
  // The faults shown are those of the text as it is now.
  [[nodiscard]] bool Checked() const { return checked_ == requested_; }

  // F5: the vectors against the list's image.
  void Run();
  // Esc while running: the run stops.
  void Stop();
  // F8 / Shift+F8: the next or previous failing vector from the one marked.
  void NextFailure(bool forward);
  void SavePicture();
  // What the run was made from changed: it says so until it runs again.
  void MarkStale();

private:
  template <class Action> void Guard(Action&& action) noexcept;
  QWidget* CreateButtons();
  void CreateConnections();
  void OpenFile();
  void SaveFile();
  void SaveFileAs();
  void StartCheck();
  void RunDone(const std::shared_ptr<TVectorRun>& run);
  void ShowCount();
  void GoToStep(std::int64_t step);
  void SetStatus(const QString& text, bool fault = false);

  QPointer<TListWorkbench> workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  QThreadPool& pool_;
  TLogicSource logic_;
  TLogicEditor* editor_;
  TFaultList* faults_ = nullptr;
  TTimingDiagram* diagram_ = nullptr;
  QLabel* fileName_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* run_ = nullptr;
  TEditedFile* file_ = nullptr;
  QTimer* checkDue_;

  int requested_ = 0;
  int checked_ = 0;
  bool running_ = false;
  int generation_ = 0; // of the run going on or shown
  std::size_t vectors_ = 0;
  std::size_t failed_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
};
