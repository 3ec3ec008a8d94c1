#pragma once

// The Logic window's "Simular" tab: the board around the PROM stepped by
// hand. Each input a toggle (keys 1 to 9 in ADDRESS order, the state lines
// left out), "Clock" (Space), "Reset" (R: the .ar input, or every register
// 0), the present state by name and code, the outputs and the word read;
// every step appended to a timing diagram, which "Salvar execução como
// vetores..." (Ctrl+Alt+S) writes as a vector file expecting what the chip
// did. A change of the list, the chip or the description starts the run again
// at the next action; "Reiniciar" does so at once.

#include "logic/logic.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class TChipChoice;
class TDialogs;
class TListWorkbench;
class TStepRun;
class TTimingDiagram;

class TSteppingPanel final : public QWidget {
  Q_OBJECT

public:
  // The description read now, its faults shown; none when it has faults.
  using TLogicSource = std::function<std::optional<prombin::logic::TLogic>()>;

  TSteppingPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                 TLogicSource logic, QWidget* parent);
  ~TSteppingPanel() override;

  // The run from the start: the description and the list as they are now.
  void Restart();
  // The input with key index + 1 toggled.
  void Toggle(int index);
  void Clock();
  void Reset();
  void SaveRun();
  // What the run was made of changed: the next action starts it again.
  void MarkStale();

  [[nodiscard]] TTimingDiagram* Diagram() const { return diagram_; }
  // The run, none before the first action.
  [[nodiscard]] const TStepRun* Run() const { return run_.get(); }

Q_SIGNALS:
  // The present state's code after each action; none while unknown, with no
  // run, or once the run is stale.
  void presentStateChanged(std::optional<std::uint64_t> code);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  QWidget* CreateButtons();
  bool Ensure();
  void MakeToggles();
  void ShowSteps(std::size_t from);
  void ShowNow();
  void SetStatus(const QString& text, bool fault = false);

  QPointer<TListWorkbench> workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  TLogicSource logic_;
  std::unique_ptr<TStepRun> run_;
  bool stale_ = false;

  QWidget* toggles_ = nullptr;
  QGridLayout* togglesLayout_ = nullptr;
  std::vector<QCheckBox*> inputs_;
  QLabel* state_ = nullptr;
  QLabel* outputs_ = nullptr;
  TTimingDiagram* diagram_ = nullptr;
  QLabel* status_ = nullptr;
};
