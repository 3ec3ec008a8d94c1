#include "ui/chip/chipexport.h"

#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"

#include "core/binfile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

using namespace prombin;

formats::TFormat ExportFormat(const QString& path, bool sRecordChosen) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("hex") || suffix == QLatin1String("ihx"))
    return formats::TFormat::fmIntelHex;
  for (const char* srec : {"s19", "s28", "s37", "srec", "mot"}) {
    if (suffix == QLatin1String(srec)) return formats::TFormat::fmSRecord;
  }
  return sRecordChosen ? formats::TFormat::fmSRecord : formats::TFormat::fmIntelHex;
}

TChipExport::TChipExport(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                         std::function<QString()> proposedName)
    : QObject(&workbench), workbench_(workbench), chip_(chip), dialogs_(dialogs),
      proposedName_(std::move(proposedName)) {
  action_ = workbench_.AddAction(QStringLiteral("Exportar HEX ou S-record..."),
                                 {QKeySequence(Qt::CTRL | Qt::Key_E)}, Qt::WindowShortcut,
                                 [this] { Export(); });
  const auto follow = [this] { action_->setEnabled(workbench_.List()->count() > 0); };
  connect(&workbench_, &TListWorkbench::itemsChanged, this, follow);
  follow();
}

void TChipExport::Export() {
  const QListWidget& list = *workbench_.List();
  if (list.count() == 0) return;
  const QString refusal = ChipRefusal(ListImageSize(list), chip_);
  if (!refusal.isEmpty()) {
    dialogs_.ShowMessage(refusal);
    return;
  }
  const std::optional<TExportChoice> choice = dialogs_.ExecuteExport(proposedName_());
  if (!choice) return;
  const TBinImage image = ChipImage(list, chip_);
  const TBinImage text = ExportFormat(choice->path, choice->sRecord) == formats::TFormat::fmSRecord
                             ? formats::SRecords(image, 0)
                             : formats::IntelHex(image, 0);
  // Generate's messages: the same writer, never over an existing file.
  switch (SaveBinImage(choice->path.toStdString(), text)) {
  case TSaveOutcome::soExists:
    dialogs_.ShowMessage(QStringLiteral("Este arquivo já existe.\rEscolha outro nome."));
    break;
  case TSaveOutcome::soSaved:
    dialogs_.ShowMessage(QStringLiteral("Arquivo salvo em:\r") +
                         QDir::toNativeSeparators(choice->path));
    break;
  case TSaveOutcome::soNotSaved:
    dialogs_.ShowMessage(QStringLiteral("Parece ter ocorrido um erro ao salvar o arquivo...\r"
                                        "Verifique as permissões de escrita do diretório."));
    break;
  }
}
