#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

QString MessageLines(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

QString ErrorDialogText(const QString& message) {
  QString text = message;
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\n"
                               "Press Abort to kill the program.");
}

namespace {

// Without a parent the box is centred on the screen, and exec() keeps it
// modal to the whole application.
void Prepare(QMessageBox& box, QMessageBox::Icon icon, const QString& text) {
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(icon);
  box.setTextFormat(Qt::PlainText); // a path or an error message is never markup
  box.setText(text);
}

} // namespace

void TSystemDialogs::ShowMessage(const QString& text) {
  QMessageBox box;
  Prepare(box, QMessageBox::NoIcon, MessageLines(text));
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  ok->setText(QStringLiteral("OK")); // the window's own text, not Qt's translation
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

std::optional<QString> TSystemDialogs::ExecuteSave(const QString& proposedName) {
  // A new dialog each time: an idle one would keep its file-system watcher running.
  QFileDialog dialog(nullptr, QStringLiteral("Save file as"), lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("ARQUIVOS BINÁRIOS ( *.BIN )"));
  // The file is created new or not at all, so asking before replacing would
  // only mislead; no suffix is added.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Qt's own dialog everywhere. A desktop's dialog may match the filter
  // case-sensitively and hide rom.bin; Windows' dialog is handed the filter's
  // suffix as its default extension (an empty default suffix does not undo
  // that) and would save "w" as "w.BIN" and "w.bin" as "w.bin.BIN".
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(files.first()).absolutePath();
  return files.first();
}

std::optional<QString> TSystemDialogs::ExecuteOpen() {
  QFileDialog dialog(nullptr, QStringLiteral("Importar arquivo"), lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Valores, imagens .BIN, HEX ou S-record (*.txt *.TXT "
                                        "*.bin *.BIN *.hex *.HEX *.ihx *.s19 *.s28 *.s37 *.srec "
                                        "*.mot)"),
                         QStringLiteral("Todos os arquivos (*)")});
#ifndef Q_OS_WIN
  dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<TExportChoice> TDialogs::ExecuteExport(const QString&) { return std::nullopt; }

std::optional<TExportChoice> TSystemDialogs::ExecuteExport(const QString& proposedName) {
  const QString hex = QStringLiteral("Intel HEX (*.hex *.ihx)");
  const QString srec = QStringLiteral("Motorola S-record (*.s19 *.s28 *.s37 *.srec *.mot)");
  QFileDialog dialog(nullptr, QStringLiteral("Exportar HEX ou S-record"), lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({hex, srec});
  // As the save dialog: created new or not at all, the name kept as typed, Qt's own dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(files.first()).absolutePath();
  return TExportChoice{files.first(), dialog.selectedNameFilter() == srec};
}

std::optional<QString> TSystemDialogs::ExecuteOpenReadBack() {
  QFileDialog dialog(nullptr, QStringLiteral("Comparar com leitura"), lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {QStringLiteral("Leituras .BIN, HEX ou S-record (*.bin *.BIN *.hex *.HEX *.ihx *.s19 *.s28 "
                      "*.s37 *.srec *.mot)"),
       QStringLiteral("Todos os arquivos (*)")});
#ifndef Q_OS_WIN
  dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

namespace {

const QString kLogicFilter = QStringLiteral("Descrições lógicas (*.pld *.eqn *.pla)");
const QString kVectorsFilter = QStringLiteral("Vetores de teste (*.si)");

} // namespace

std::optional<QString> TSystemDialogs::OpenLogicFile(const QString& title,
                                                    const QStringList& filters) {
  QFileDialog dialog(nullptr, title, logicFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters + QStringList{QStringLiteral("Todos os arquivos (*)")});
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  logicFolder_ = QFileInfo(dialog.selectedFiles().first()).absolutePath();
  return dialog.selectedFiles().first();
}

std::optional<QString> TSystemDialogs::SaveLogicFile(const QString& title, const QString& filter,
                                                    const QString& suffix,
                                                    const QString& proposedName) {
  QFileDialog dialog(nullptr, title, logicFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  // Unlike the image's dialog, Qt asks before an existing file is replaced:
  // the window then replaces it whole or not at all.
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  logicFolder_ = QFileInfo(dialog.selectedFiles().first()).absolutePath();
  return dialog.selectedFiles().first();
}

std::optional<QString> TSystemDialogs::ExecuteOpenLogic() {
  return OpenLogicFile(QStringLiteral("Abrir descrição lógica"),
                       {kLogicFilter, QStringLiteral("Mapas de fusíveis JEDEC (*.jed *.JED)")});
}

std::optional<QString> TSystemDialogs::ExecuteSaveLogic(const QString& proposedName) {
  return SaveLogicFile(QStringLiteral("Salvar descrição lógica"), kLogicFilter,
                       QStringLiteral("pld"), proposedName);
}

std::optional<QString> TSystemDialogs::ExecuteOpenVectors() {
  return OpenLogicFile(QStringLiteral("Abrir vetores de teste"), {kVectorsFilter});
}

std::optional<QString> TSystemDialogs::ExecuteSaveVectors(const QString& proposedName) {
  return SaveLogicFile(QStringLiteral("Salvar vetores de teste"), kVectorsFilter,
                       QStringLiteral("si"), proposedName);
}

std::optional<QString> TSystemDialogs::ExecuteSavePicture(const QString& proposedName) {
  return SaveLogicFile(QStringLiteral("Salvar imagem"), QStringLiteral("Imagens PNG (*.png)"),
                       QStringLiteral("png"), proposedName);
}

std::optional<QString> TSystemDialogs::ExecuteSaveJedec(const QString& proposedName) {
  QFileDialog dialog(nullptr, QStringLiteral("Exportar .jed"), logicFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("Mapas de fusíveis JEDEC (*.jed)"));
  // As the image's dialog: the file is made new or not at all, so no question
  // before replacing; Qt's own dialog, its name kept as typed.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  logicFolder_ = QFileInfo(dialog.selectedFiles().first()).absolutePath();
  return dialog.selectedFiles().first();
}

std::optional<int> TDialogs::ExecuteChoose(const QString&, const QStringList&) {
  return std::nullopt;
}

std::optional<int> TSystemDialogs::ExecuteChoose(const QString& question,
                                                 const QStringList& choices) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(nullptr, QCoreApplication::applicationName(),
                                               question, choices, 0, false, &ok);
  if (!ok || !choices.contains(chosen)) return std::nullopt;
  return static_cast<int>(choices.indexOf(chosen));
}

TErrorChoice TSystemDialogs::ShowError(const QString& message) {
  QMessageBox box;
  Prepare(box, QMessageBox::Critical, ErrorDialogText(message));
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* abort = box.addButton(QMessageBox::Abort);
  ok->setText(QStringLiteral("OK")); // the window's own texts, not Qt's translation
  abort->setText(QStringLiteral("Abort"));
  box.setDefaultButton(ok);
  box.setEscapeButton(ok); // Esc and the close box count as OK
  box.exec();
  return box.clickedButton() == abort ? TErrorChoice::ecAbort : TErrorChoice::ecOK;
}
