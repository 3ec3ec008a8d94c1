#pragma once

// prombin's command line: prombin [ARQUIVO...], --help and --version (Qt's
// parser; Qt's own options, such as -platform, are the application's).

#include <QStringList>

#include <optional>

class QWidget;
class TForm1;

// --help or --version, answered on standard output before any window system is
// needed; the exit code when the run ends here.
[[nodiscard]] std::optional<int> AnswerWithoutWindow(int& argc, char** argv);

// arguments: QCoreApplication::arguments(), once QApplication has taken its
// own options. The files named, as absolute paths; a wrong option ends the
// program with Qt's message and exit code 1.
[[nodiscard]] QStringList FilesToOpen(const QStringList& arguments);

// Imports files into the window's list exactly as dropping them on it does
// (all or none, the same messages); the import itself runs from the event loop.
void ImportAtStart(QWidget* window, const QStringList& files);

// The files named at start: descriptions (.pld, .eqn, .pla) into the logic
// window, shown; the rest imported into the list as ImportAtStart does.
void OpenAtStart(TForm1& form, const QStringList& files);
