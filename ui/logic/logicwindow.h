#pragma once

// "Lógica": a window of its own beside the main one (Ctrl+L there) for the
// logic a small PROM holds. A frame around its panels: the description on
// the left (ui/logic/description/descriptionpanel.h: the editor, read as one types, its
// faults and notes), tabs on the right, each a class of its own with its key
// (Ctrl+1 the truth table of the list's image, Ctrl+2 test vectors run as a
// timing diagram, Ctrl+3 the board stepped by hand, Ctrl+4 the state diagram,
// Ctrl+5 the microcode grid; Ctrl+0 the editor); its
// buttons and keys above them, a status line below. Apply replaces the list's
// items with the description's image (one undo step of the list); Equations
// writes the minimal equations of Generate's image into the editor, on a
// worker thread that Esc stops. Closing hides it: the texts stay while the
// program runs, and are written only when the user saves them. A .jed
// opened puts its equations into the editor and, when it is combinational,
// its image into the list.

#include "core/binimage.h"
#include "logic/logic.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace prombin::catalogue {
struct TDevice;
}

class QAction;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QThreadPool;
class QTimer;
class TChipChoice;
class TDescriptionPanel;
class TDialogs;
class TEditedFile;
class TGalPanel;
class TListWorkbench;
class TLogicEditor;
class TMicrocodePanel;
class TStatesPanel;
class TSteppingPanel;
class TTruthPanel;
class TTruthTable;
class TVectorsPanel;
struct TEquationsJob;
struct TLogicCheck;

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
  // Reads a description (or PLA) into the editor as Open... does, or a
  // .jed's equations (and its image into the list); false after the
  // message when it cannot be read.
  bool OpenPath(const QString& path);

  [[nodiscard]] TLogicEditor* Editor() const;
  // The truth table, brought up to date with the list first.
  [[nodiscard]] TTruthTable* Table();
  // The data bits' names of the last description read without faults or
  // applied ("/NAME" for an active-low one), bit 0 first; empty before one.
  [[nodiscard]] const QStringList& DataNames() const { return dataNames_; }

  // The check waits for a pause in typing; this starts it at once.
  void CheckNow();
  // The faults shown are those of the text and chip as they are now.
  [[nodiscard]] bool Checked() const;
  // The filter waits for a pause in typing; this applies it at once.
  void FilterNow();
  // An equations run is going on.
  [[nodiscard]] bool Running() const { return running_; }
  // The tabs on the right: the truth table, the vectors, the stepping, the
  // states, the microcode, the GAL.
  [[nodiscard]] QTabWidget* Panels() const { return panels_; }
  [[nodiscard]] TVectorsPanel* Vectors() const { return vectors_; }
  [[nodiscard]] TSteppingPanel* Stepping() const { return stepping_; }
  [[nodiscard]] TStatesPanel* States() const { return states_; }
  [[nodiscard]] TMicrocodePanel* Microcode() const { return microcode_; }
  [[nodiscard]] TGalPanel* Gal() const { return gal_; }
  // Ctrl+1..Ctrl+6: the panel at index shown, the keyboard in it.
  void ShowPanel(int index);

public Q_SLOTS:
  void Apply();
  void Equations();
  void OpenFile();
  void Save();
  void SaveAs();
  // Esc: stops a run of the equations or the vectors, else closes the window.
  void Escape();

Q_SIGNALS:
  void dataNamesChanged(const QStringList& names);
  // The user took the offer to choose the part a CHIP line names.
  void chipWanted(const prombin::catalogue::TDevice* device);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  template <class Action> void Guard(Action&& action) noexcept;
  QHBoxLayout* CreateActions();
  void CreateLayout(QHBoxLayout* buttons);
  void CreateConnections();
  QAction* AddAction(const QString& text, const QList<QKeySequence>& keys,
                     void (TLogicWindow::*handler)());
  QAction* AddAction(const QString& text, const QList<QKeySequence>& keys,
                     std::function<void()> handler);
  void AddPanel(QWidget* panel, const QString& title);
  void AddButton(QHBoxLayout* row, QAction* action, const char* name,
                 QPushButton* button = nullptr);

  void ShowCheck(const TLogicCheck& check);
  void TakeMachine(const TLogicCheck& check);
  [[nodiscard]] std::optional<prombin::logic::TLogic> ReadDescription();
  void ShowFaultCount(std::size_t count);
  void TakeNames(const prombin::logic::TNames& names, const std::vector<bool>& activeLow,
                 int dataBits);
  void RunEquations(TEquationsJob job);
  void EquationsDone(const std::string& text, bool cancelled, const QString& failure,
                     const QString& note);
  void SetRunning(bool running);
  [[nodiscard]] std::optional<prombin::logic::TChipShape> Shape() const;
  bool OpenJedecFile(const QString& path);
  [[nodiscard]] QString JedecName() const;

  QPointer<TListWorkbench> workbench_;
  QListWidget* list_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  TTargetSource target_;
  QThreadPool* pool_;

  TDescriptionPanel* description_ = nullptr;
  TEditedFile* file_ = nullptr; // the description's
  TTruthPanel* truth_ = nullptr;
  QTabWidget* panels_ = nullptr;
  TVectorsPanel* vectors_ = nullptr;
  TSteppingPanel* stepping_ = nullptr;
  TStatesPanel* states_ = nullptr;
  TMicrocodePanel* microcode_ = nullptr;
  TGalPanel* gal_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* equations_ = nullptr;
  QTimer* progressDue_;

  QStringList dataNames_;

  bool running_ = false;
  int run_ = 0; // the current run of the equations
  std::shared_ptr<std::atomic<bool>> cancel_;
};
