#include "ui/logic/editedfile.h"

#include "ui/logic/logiceditor.h"
#include "ui/logic/textfile.h"

TEditedFile::TEditedFile(TLogicEditor& editor, TDialogs& dialogs, TKind kind, QObject* parent)
    : QObject(parent), editor_(editor), dialogs_(dialogs), kind_(std::move(kind)) {}

bool TEditedFile::Open() {
  const std::optional<QString> path = kind_.open(dialogs_);
  return path && OpenPath(*path);
}

bool TEditedFile::OpenPath(const QString& path) {
  const std::optional<QString> text = ReadTextFile(path, kind_.what, dialogs_);
  if (!text) return false;
  editor_.ReplaceAll(*text);
  SetPath(path);
  editor_.document()->setModified(false);
  return true;
}

void TEditedFile::Save() {
  if (path_.isEmpty()) {
    SaveAs();
  } else if (Write(path_)) {
    editor_.document()->setModified(false);
  }
}

void TEditedFile::SaveAs() {
  const QString proposed = proposed_.isEmpty() ? kind_.proposedName : proposed_;
  const std::optional<QString> path = kind_.save(dialogs_, path_.isEmpty() ? proposed : path_);
  if (!path || !Write(*path)) return;
  SetPath(*path);
  editor_.document()->setModified(false);
}

bool TEditedFile::Write(const QString& path) {
  if (!WriteTextFile(path, editor_.toPlainText(), dialogs_)) return false;
  Q_EMIT saved(path);
  return true;
}

void TEditedFile::Detach(const QString& proposedName) {
  path_.clear();
  proposed_ = proposedName;
  editor_.document()->setModified(true);
}

void TEditedFile::SetPath(const QString& path) {
  path_ = path;
  proposed_.clear();
  Q_EMIT pathChanged(path);
}
