#pragma once

// The Logic window's truth table panel: the table of the list's image under
// the description's names, following the list and the chip while it is
// shown, and "Mostrar onde:" above it, a filter in the description's
// language with the count of the rows it leaves.

#include "logic/logic.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class TChipChoice;
class TListWorkbench;
class TTruthTable;

class TTruthPanel final : public QWidget {
  Q_OBJECT

public:
  // font: the table's, the editor's fixed one.
  TTruthPanel(TListWorkbench& workbench, TChipChoice& chip, const QFont& font, QWidget* parent);

  // The names of the last description read without faults; the table shows
  // them where they fit the image, else A0… and D0….
  void SetNames(const prombin::logic::TNames& names, const std::vector<bool>& activeLow);
  // The list or the chip changed: the table follows once it is shown.
  void ListChanged();
  // The table, brought up to date with the list first.
  [[nodiscard]] TTruthTable* Table();
  // The filter waits for a pause in typing; this applies it at once.
  void FilterNow();

protected:
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  void EnsureTable();
  [[nodiscard]] prombin::logic::TNames NamesFor(int addressLines, int dataBits,
                                                std::vector<bool>& activeLow) const;
  void UpdateFilter();
  void ShowCount();

  QPointer<TListWorkbench> workbench_;
  QListWidget& list_;
  TChipChoice& chip_;
  QLineEdit* filter_;
  QLabel* count_;
  TTruthTable* table_;
  QTimer* filterDue_;
  QTimer* tableDue_;

  prombin::logic::TNames names_; // of the last description read without faults
  std::vector<bool> activeLow_;
  bool haveNames_ = false;
  bool stale_ = true;
  prombin::logic::TNames tableNames_; // the table's, complete: what the filter reads
  QString filterFault_;
};
