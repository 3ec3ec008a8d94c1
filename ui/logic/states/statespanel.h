#pragma once

// The Logic window's "Estados" tab: the state diagram of the list's image
// (what Generate writes) seen through the registers of the last description
// read without faults. Built on a worker thread while the tab is shown,
// again after the list, the chip or the description changes; a message in
// its place when there is no machine to draw. The Stepping tab highlights
// the present state through SetPresentState.

#include "logic/logic.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QThreadPool;
class TChipChoice;
class TDialogs;
class TListWorkbench;
class TStateDiagram;
class TViewPages;
struct TStateDiagramModel;

class TStatesPanel final : public QWidget {
  Q_OBJECT

public:
  TStatesPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs, QWidget* parent);
  ~TStatesPanel() override;

  // The last description read without faults (none: there is none), which of
  // its outputs are active-low, and how conditions are written.
  void SetLogic(std::optional<prombin::logic::TLogic> logic, std::vector<bool> activeLow,
                prombin::logic::TStyle style);
  // The list or the chip changed: the diagram follows once it is shown.
  void ListChanged();

  [[nodiscard]] TStateDiagram* Diagram() const { return diagram_; }
  // The diagram (or message) shows the list and description as they are now.
  [[nodiscard]] bool Ready() const { return shown_ == requested_; }
  // Why there is no diagram; empty while one is shown.
  [[nodiscard]] QString Message() const;
  // "4 estados, 6 transições; 1 fora do alcance do reset".
  [[nodiscard]] QString Summary() const;

public Q_SLOTS:
  // The state the stepped machine is in, by its code; none: no highlight.
  void SetPresentState(std::optional<std::uint64_t> code);
  // Asks where, then writes the whole diagram as PNG.
  void SavePicture();

protected:
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  void Changed();
  void Start();
  void Show(std::shared_ptr<const TStateDiagramModel> model, int generation);
  void ShowMessage(const QString& message, int generation);

  QPointer<TListWorkbench> workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  QLabel* summary_;
  QLabel* notes_;
  QPushButton* save_;
  QLabel* message_;
  TStateDiagram* diagram_;
  TViewPages* pages_;
  QThreadPool* pool_;

  std::optional<prombin::logic::TLogic> logic_;
  std::vector<bool> activeLow_;
  prombin::logic::TStyle style_ = prombin::logic::TStyle::stPalasm;
  int requested_ = 1; // changes so far (the first: nothing read yet)
  int started_ = 0;   // the change a worker is building
  int shown_ = 0;     // the change shown
  std::shared_ptr<std::atomic<bool>> cancel_;
};
