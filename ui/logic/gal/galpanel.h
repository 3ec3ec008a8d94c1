#pragma once

// The Logic window's "GAL" tab: the description fitted into the GAL part
// chosen above it, as prombin-cli jed fits it: a row per output pin (terms
// used of those the pin has, polarity, mode, what keeps it from fitting) and
// the fuse map as a grid. Fitted on a worker while the tab is shown, again
// after the text is read or the part changes; a text with faults leaves the
// last fit shown, said so. "Exportar .jed..." writes the fit of the text as
// it is now to a new file, never over an existing one.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QThreadPool;
class TDialogs;
class TFuseGrid;
class TListWorkbench;
class TViewPages;
struct TGalReading;

class TGalPanel final : public QWidget {
  Q_OBJECT

public:
  using TTextSource = std::function<QString()>;

  // text: the description as it stands in the editor; proposedName: the
  // name the save dialog proposes for the .jed.
  TGalPanel(TListWorkbench& workbench, TDialogs& dialogs, TTextSource text,
            std::function<QString()> proposedName, QWidget* parent);
  ~TGalPanel() override;

  // The text was read again: the fit follows once the tab is shown.
  void Changed();
  // The part, by any name the chooser takes; false (and the chooser as it
  // was) when it names no GAL.
  bool ChoosePart(const QString& name);
  [[nodiscard]] QString Part() const;

  [[nodiscard]] QComboBox* PartChooser() const { return part_; }
  [[nodiscard]] QTableWidget* Report() const { return report_; }
  [[nodiscard]] TFuseGrid* Grid() const { return grid_; }
  [[nodiscard]] QPushButton* ExportButton() const { return export_; }
  // What is shown is the fit of the text and part as they are now.
  [[nodiscard]] bool Ready() const { return shown_ == requested_; }
  // Why there is no grid; empty while one is shown.
  [[nodiscard]] QString Message() const;
  // "GAL16V8, modo simples: 3 saídas, 4 de 24 termos".
  [[nodiscard]] QString Summary() const;
  // The faults and notes under the summary.
  [[nodiscard]] QString Notes() const;

public Q_SLOTS:
  // Fits the text as it is now; the save dialog, then the file, new.
  void Export();

protected:
  void showEvent(QShowEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  void CreateChooser();
  void TakeTyped();
  void Start();
  void Show(const TGalReading& reading, int generation);
  void ShowFit(const TGalReading& reading);
  void ShowNotes(const QStringList& lines);
  void FitReportHeight();

  QPointer<TListWorkbench> workbench_;
  TDialogs& dialogs_;
  TTextSource text_;
  std::function<QString()> proposedName_;
  QLabel* partLabel_;
  QComboBox* part_;
  QLabel* summary_;
  QPushButton* export_;
  QTableWidget* report_;
  QLabel* notes_;
  QLabel* message_;
  TFuseGrid* grid_;
  QLabel* legend_;
  TViewPages* pages_;
  QThreadPool* pool_;

  QString chosen_;          // the part the fits are for
  bool hasFit_ = false;     // a fit of an earlier text is shown
  QString fitSummary_;      // its summary
  int requested_ = 1;       // changes so far (the first: nothing fitted yet)
  int started_ = 0;
  int shown_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
};
