#pragma once

// The Logic window's "Microcódigo" tab: the grid of a description's MICROCODE
// block (ui/logic/microcode/microgrid.h), and the list's image compared with what the
// block makes for the chip it stands for: the cells it gets wrong marked.
// Read on a worker thread while the tab is shown, again after the text, the
// list or the chip changes; a message in place of the grid when there is no
// block to show. A click on a cell asks for the editor's cursor on its line.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace prombin::logic {
struct TMicrocode;
}

class QComboBox;
class QLabel;
class QThreadPool;
class TChipChoice;
class TListWorkbench;
class TMicroGrid;
class TViewPages;
struct TLogicCheck;
struct TMicroGridModel;
struct TMicroReading;

// What the grid is made from: the text's first fault, or its block (none: no block).
struct TMicroSource {
  QString fault;
  std::shared_ptr<const prombin::logic::TMicrocode> microcode;
};

class TMicrocodePanel final : public QWidget {
  Q_OBJECT

public:
  using TTextSource = std::function<QString()>;

  // text: the description as it stands in the editor, which the panel reads
  // itself; none where Take hands it each reading.
  TMicrocodePanel(TListWorkbench& workbench, TChipChoice& chip, TTextSource text, QWidget* parent);
  ~TMicrocodePanel() override;

  // The text read (its faults, or its block): the grid follows once it is shown.
  void Take(const TLogicCheck& check);
  // The list or the chip changed (or the text, for a panel that reads it).
  void Changed();

  [[nodiscard]] TMicroGrid* Grid() const { return grid_; }
  // Which of the block's chips the list holds, when it makes several.
  [[nodiscard]] QComboBox* ChipOfList() const { return chipOfList_; }
  // The grid (or message) shows the text, list and chip as they are now.
  [[nodiscard]] bool Ready() const { return shown_ == requested_; }
  // Why there is no grid; empty while one is shown.
  [[nodiscard]] QString Message() const;
  // "11 instruções, 8 passos (2 da busca); a lista é igual ao projeto".
  [[nodiscard]] QString Summary() const;

Q_SIGNALS:
  // Where the step of a clicked cell is written.
  void goToLine(int line, int column);

protected:
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  void Start();
  void Show(const TMicroReading& reading, int generation);

  QPointer<TListWorkbench> workbench_;
  TChipChoice& chip_;
  TTextSource text_;
  TMicroSource source_; // of the last reading taken
  QLabel* summary_;
  QLabel* chipLabel_;
  QComboBox* chipOfList_;
  QLabel* message_;
  TMicroGrid* grid_;
  TViewPages* pages_;
  QThreadPool* pool_;

  int requested_ = 1; // changes so far (the first: nothing read yet)
  int started_ = 0;
  int shown_ = 0;
};
