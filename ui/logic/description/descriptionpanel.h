#pragma once

// The Logic window's left side: the description's editor and, under it, its
// faults and the reader's notes, the text read a moment after typing stops
// (or the chip changes) on a worker thread of the window's pool; each
// reading told through checked(). A CHIP line naming a part while the chip
// row has none brings an offer to choose that part (chipWanted()).

#include "logic/logic.h"
#include "ui/logic/logiccheck.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
class TFaultList;
class TListWorkbench;
class TLogicEditor;

class TDescriptionPanel final : public QWidget {
  Q_OBJECT

public:
  using TShapeSource = std::function<std::optional<prombin::logic::TChipShape>()>;

  // shape: the chip the text is read under. pool: where the readings run;
  // it must be done before this panel goes.
  TDescriptionPanel(TListWorkbench& workbench, QThreadPool& pool, TShapeSource shape,
                    QWidget* parent);

  [[nodiscard]] TLogicEditor* Editor() const { return editor_; }
  [[nodiscard]] TFaultList* Faults() const { return faults_; }
  [[nodiscard]] TFaultList* Notes() const { return notes_; }

  // The text is to be read again (the chip it is read under changed).
  void Recheck();
  // The reading waits for a pause in typing; this starts it at once.
  void CheckNow();
  // The faults shown are those of the text and chip as they are now.
  [[nodiscard]] bool Checked() const { return checked_ == requested_; }
  // Reads the text here and now, its faults listed (Apply cannot wait for the worker).
  [[nodiscard]] TLogicCheck CheckAtOnce();
  // The file the text is kept in ($INCLUDE finds files from its folder); empty: none.
  void SetPath(const QString& path);

Q_SIGNALS:
  // A reading of the worker, its faults listed; an empty text reads as no faults and no logic.
  void checked(const TLogicCheck& check);
  // The offer taken: the user wants the part the CHIP line names.
  void chipWanted(const prombin::catalogue::TDevice* device);

private:
  template <class Action> void Guard(Action&& action) noexcept;
  QWidget* CreateChipOffer();
  void StartCheck();
  void Show(const TLogicCheck& check);
  void OfferChip(const prombin::catalogue::TDevice* device);

  QPointer<TListWorkbench> workbench_;
  QThreadPool& pool_;
  TShapeSource shape_;
  QString path_;
  TLogicEditor* editor_;
  TFaultList* faults_ = nullptr;
  QLabel* notesLabel_ = nullptr;
  TFaultList* notes_ = nullptr;
  QWidget* offer_ = nullptr; // the offer to choose the CHIP line's part
  QLabel* offerText_ = nullptr;
  QPushButton* offerButton_ = nullptr;
  const prombin::catalogue::TDevice* offered_ = nullptr;
  QTimer* checkDue_;
  int requested_ = 0; // changes of the text or chip so far
  int checked_ = 0;   // the change whose faults are shown
};
