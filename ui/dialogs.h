#pragma once

// The three dialogs of the window: message box, save dialog and error dialog.
// The window reaches them only through TDialogs, so tests can stand in for them.

#include <QString>
#include <QStringList>

#include <optional>

enum class TErrorChoice { ecOK, ecAbort };

// The export dialog's answer: the path as typed, and the type chosen in it.
struct TExportChoice {
  QString path;
  bool sRecord = false; // "Motorola S-record" chosen, else "Intel HEX"
};

class TDialogs {
public:
  virtual ~TDialogs() = default;

  // Modal, titled with the application title, no icon, one OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The full path chosen, or nothing when cancelled. proposedName fills the name box.
  virtual std::optional<QString> ExecuteSave(const QString& proposedName) = 0;
  // The file chosen to import into the list, or nothing when cancelled.
  virtual std::optional<QString> ExecuteOpen() = 0;
  // The message with its full stop; OK goes on, Abort asks to end the program.
  virtual TErrorChoice ShowError(const QString& message) = 0;
  // The path and type for an export, or nothing when cancelled. Doubles that
  // never export need not answer: the default is a cancel.
  virtual std::optional<TExportChoice> ExecuteExport(const QString& proposedName);
  // A read-back to compare the list with; the default is the import dialog's answer.
  virtual std::optional<QString> ExecuteOpenReadBack() { return ExecuteOpen(); }
  // A logic description to open in the Logic window; the default is the import dialog's answer.
  virtual std::optional<QString> ExecuteOpenLogic() { return ExecuteOpen(); }
  // Where to save a description; an existing file is replaced only once the
  // user has said so. The default is the save dialog's answer.
  virtual std::optional<QString> ExecuteSaveLogic(const QString& proposedName) {
    return ExecuteSave(proposedName);
  }
  // A vector file (*.si) to open, or where to save one (replacing an existing
  // file only once the user has said so); the defaults are the description's answers.
  virtual std::optional<QString> ExecuteOpenVectors() { return ExecuteOpenLogic(); }
  virtual std::optional<QString> ExecuteSaveVectors(const QString& proposedName) {
    return ExecuteSaveLogic(proposedName);
  }
  // Where to save a picture (*.png), as ExecuteSaveLogic.
  virtual std::optional<QString> ExecuteSavePicture(const QString& proposedName) {
    return ExecuteSaveLogic(proposedName);
  }
  // Where to write a new .jed: as the image's save dialog, the file is made
  // new or not at all. The default is the save dialog's answer.
  virtual std::optional<QString> ExecuteSaveJedec(const QString& proposedName) {
    return ExecuteSave(proposedName);
  }
  // One of choices (its index), or nothing when cancelled; the default cancels.
  virtual std::optional<int> ExecuteChoose(const QString& question, const QStringList& choices);
};

class TSystemDialogs final : public TDialogs {
public:
  void ShowMessage(const QString& text) override;
  std::optional<QString> ExecuteSave(const QString& proposedName) override;
  std::optional<QString> ExecuteOpen() override;
  TErrorChoice ShowError(const QString& message) override;
  std::optional<TExportChoice> ExecuteExport(const QString& proposedName) override;
  std::optional<QString> ExecuteOpenReadBack() override;
  std::optional<QString> ExecuteOpenLogic() override;
  std::optional<QString> ExecuteSaveLogic(const QString& proposedName) override;
  std::optional<QString> ExecuteOpenVectors() override;
  std::optional<QString> ExecuteSaveVectors(const QString& proposedName) override;
  std::optional<QString> ExecuteSavePicture(const QString& proposedName) override;
  std::optional<QString> ExecuteSaveJedec(const QString& proposedName) override;
  std::optional<int> ExecuteChoose(const QString& question, const QStringList& choices) override;

private:
  // The Logic window's files: their own folder, Qt's dialog, an existing
  // name replaced only after Qt's question, suffix added to a bare name.
  std::optional<QString> OpenLogicFile(const QString& title, const QStringList& filters);
  std::optional<QString> SaveLogicFile(const QString& title, const QString& filter,
                                       const QString& suffix, const QString& proposedName);

  QString lastFolder_; // folder of the last confirmed save; empty until then
  QString logicFolder_; // the Logic window's own, kept apart from the image's
};

// A message's lines joined by "\n": CR, LF and CR LF each count as one break.
[[nodiscard]] QString MessageLines(const QString& text);

// The error dialog's text for an error message.
[[nodiscard]] QString ErrorDialogText(const QString& message);
