#pragma once

// "Exportar HEX ou S-record...": the image Generate would write (padded to the
// chip) as Intel HEX or Motorola S-records, in a new file only. An entry of
// the list's menu, disabled while the list is empty.

#include "formats/formats.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class TChipChoice;
class TDialogs;
class TListWorkbench;

// The format for a name as typed: its extension decides (.hex, .ihx; .s19,
// .s28, .s37, .srec, .mot; any case), else the type chosen in the dialog.
[[nodiscard]] prombin::formats::TFormat ExportFormat(const QString& path, bool sRecordChosen);

class TChipExport final : public QObject {
  Q_OBJECT

public:
  // proposedName: what the dialog's name box starts with.
  TChipExport(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
              std::function<QString()> proposedName);

  [[nodiscard]] QAction* Action() const { return action_; }

  void Export();

private:
  TListWorkbench& workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  std::function<QString()> proposedName_;
  QAction* action_;
};
