#pragma once

// Test doubles and helpers for driving the real TForm1.

#include "app/toplevel.h"
#include "ui/Unit1.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

// Records what the window shows and answers as scripted.
class FakeDialogs final : public TDialogs {
public:
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  std::optional<QString> ExecuteSave(const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return savePath;
  }
  std::optional<QString> ExecuteOpen() override { return openPath; }
  TErrorChoice ShowError(const QString& message) override {
    errors.push_back(message);
    return errorChoice;
  }
  std::optional<TExportChoice> ExecuteExport(const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return exportChoice;
  }

  std::optional<int> ExecuteChoose(const QString& question, const QStringList& choices) override {
    questions.push_back(question);
    offered = choices;
    return choice;
  }

  QStringList messages;
  QStringList proposedNames;
  QStringList questions;
  QStringList offered;             // the choices of the last question
  std::optional<int> choice;       // nothing: the user cancels
  QStringList errors;
  std::optional<QString> savePath; // nothing: the user cancels
  std::optional<QString> openPath; // the import's and the read-back's answer
  std::optional<TExportChoice> exportChoice;
  TErrorChoice errorChoice = TErrorChoice::ecOK;
};

// Runs an action on the next modal dialog of type T, once it is the active
// window: under offscreen a modal dialog is not activated by itself.
// Stops when it goes out of scope.
class ModalDriver {
public:
  template <class T> void When(std::function<void(T*)> action) {
    auto* timer = new QTimer(&owner_);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
      auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      if (!dialog->isActiveWindow()) {
        dialog->activateWindow();
        return;
      }
      timer->stop();
      timer->deleteLater();
      action(dialog);
    });
    timer->start();
  }

private:
  QObject owner_;
};

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only if it is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate =
          std::filesystem::temp_directory_path() / ("prombin-ui-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
#else
    char pattern[] = "/tmp/prombin-ui-XXXXXX";
    path_ = mkdtemp(pattern);
#endif
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] QString File(const char* name) const {
    return QString::fromStdString((path_ / name).string());
  }

private:
  std::filesystem::path path_;
};

// The real window, shown and active, with scripted dialogs; its controls by name.
class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  template <class T = QWidget> T* Control(const char* name) {
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    if (!control) ADD_FAILURE() << "no control " << name;
    return control;
  }
  QListWidget* List() { return Control<QListWidget>("ListBox1"); }

  FakeDialogs dialogs;
  TForm1 form{dialogs, [this](std::exception_ptr error) { HandleTopLevelError(dialogs, error); }};
};
