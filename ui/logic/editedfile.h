#pragma once

// A text in a TLogicEditor and the file it was opened from or saved to, for
// the Logic window's descriptions and vector files alike: open (the text
// before kept in the editor's undo), save, save as, each through the safe
// save of textfile.h; the editor's modified flag follows.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TDialogs;
class TLogicEditor;

class TEditedFile final : public QObject {
  Q_OBJECT

public:
  // How one kind of file is asked for and named.
  struct TKind {
    QString what;         // what the file should be, for a message: "uma descrição"
    QString proposedName; // for the first save: "logica.pld"
    std::function<std::optional<QString>(TDialogs&)> open;
    std::function<std::optional<QString>(TDialogs&, const QString&)> save;
  };

  TEditedFile(TLogicEditor& editor, TDialogs& dialogs, TKind kind, QObject* parent);

  [[nodiscard]] const QString& Path() const { return path_; }

  // The open dialog, then the file into the editor; false when nothing was read.
  bool Open();
  // A file into the editor; false after the message when it cannot be read.
  bool OpenPath(const QString& path);
  void Save();
  void SaveAs();
  // The editor's text came from elsewhere (the equations of a .jed): it has
  // no file yet, and the first save proposes proposedName.
  void Detach(const QString& proposedName);

Q_SIGNALS:
  void pathChanged(const QString& path);
  void saved(const QString& path);

private:
  bool Write(const QString& path);
  void SetPath(const QString& path);

  TLogicEditor& editor_;
  TDialogs& dialogs_;
  TKind kind_;
  QString path_; // the file opened or saved last; empty for none
  QString proposed_; // for the first save of a detached text; empty: the kind's
};
