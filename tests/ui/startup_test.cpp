// prombin's command line: files named at start go into the real window as a
// drop of them does; --help and --version answer without a window.

#include "helpers.h"

#include "app/commandline.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "tests/cli/process.h"

#include <prombin_version.h>

#include <QAbstractButton>
#include <QDir>

namespace {

// Sets the folder alone and leaves the other fields of TProcessIo at their defaults.
prombin::test::TProcessIo Io(const std::filesystem::path& folder) {
  prombin::test::TProcessIo io;
  io.folder = folder;
  return io;
}

// GoogleTest builds a new fixture for each test, so the sample files are written afresh every time
// and a test may add its own with Write.
class StartupTest : public FormTest {
protected:
  // The base SetUp runs first, before the controls are looked up. The two buttons fix the settings
  // under which the expected items below hold.
  void SetUp() override {
    FormTest::SetUp();
    Control<QAbstractButton>("RB8B")->setChecked(true);
    Control<QAbstractButton>("RBDADO")->setChecked(true);
    // The literal becomes a std::string up to its first NUL, so a 00 byte among these would cut
    // the file short there.
    Write("table.bin", "\x01\x02\x03\x04\x05\x06\x07\x08");
    // The checksum must fit the record: the bytes from 08 to DD add up to 0x3C0, and the two's
    // complement of C0 is 40. Changed data needs a new checksum.
    Write("table.hex", ":0800000011AA22BB33CC44DD40\r\n:00000001FF\r\n");
    // The count 0B is 11: two address bytes, eight of data and the checksum. The sum is 0x3D6, and
    // the ones' complement of D6 is 29.
    Write("table.s19", "S10B0000556677889900ABCD29\r\nS9030000FC\r\n");
    // Each digit of the value comes out doubled in the list: 1a2b3c4d is expected as
    // 11AA22BB33CC44DD.
    Write("values.txt", "# one value\n1a2b3c4d\n");
    Write("bad.txt", "1a2b3c4d\nnot a value\n");
  }

  // Binary mode keeps the line ends as given on every platform. The temporary stream closes at the
  // end of the statement, so the file is complete on return.
  void Write(const char* name, const std::string& bytes) {
    std::ofstream(folder.path() / name, std::ios::binary) << bytes;
  }

  QStringList Items() {
    QStringList items;
    for (int row = 0; row < List()->count(); ++row) items << List()->item(row)->text();
    return items;
  }

  TempFolder folder;
};

TEST_F(StartupTest, FilesNamedAtStartAreImportedAsADropOfThemIs) {
  // The missing file's message shows the path with the platform's own separator, so the expected
  // text is built with it.
  const std::string at = folder.path().string() + char(std::filesystem::path::preferred_separator);
  struct Row {
    const char* name;
    QStringList files;
    QStringList items;
    std::string message;
  };
  // The two failing rows put a good file first and still expect an empty list: one bad file stops
  // the whole import.
  const Row rows[] = {
      {".BIN", {"table.bin"}, {"0102030405060708"}, ""},
      {"Intel HEX", {"table.hex"}, {"11AA22BB33CC44DD"}, ""},
      {"S-records", {"table.s19"}, {"556677889900ABCD"}, ""},
      {"value text", {"values.txt"}, {"11AA22BB33CC44DD"}, ""},
      {"every kind, in order",
       {"values.txt", "table.s19", "table.bin", "table.hex"},
       {"11AA22BB33CC44DD", "556677889900ABCD", "0102030405060708", "11AA22BB33CC44DD"},
       ""},
      {"a faulty file among them",
       {"table.bin", "bad.txt"},
       {},
       "Nada foi importado.\rLinhas com erro:\r"
       "linha 2: caractere inválido 'n' na coluna 1; só valem 0-9 e A-F"},
      {"a missing file",
       {"table.hex", "missing.hex"},
       {},
       "Nada foi importado.\rNão foi possível ler o arquivo " + at + "missing.hex"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One form serves all rows, so the items and messages of the row before must go first.
    List()->clear();
    dialogs.messages.clear();
    QStringList files;
    for (const QString& file : row.files) files << folder.File(file.toLatin1().constData());
    ImportAtStart(&form, files);
    // The import has to wait for the event loop; nothing may reach the list until processEvents
    // runs it.
    EXPECT_TRUE(Items().isEmpty()) << "imported inside the drop rather than after it";
    QCoreApplication::processEvents();
    EXPECT_EQ(Items(), row.items);
    // An empty message in a row means that no dialog came up at all, not one with empty text.
    EXPECT_EQ(dialogs.messages,
              row.message.empty() ? QStringList() : QStringList{QString::fromStdString(row.message)});
  }
}

TEST_F(StartupTest, DescriptionsNamedAtStartOpenInTheLogicWindow) {
  Write("decoder.pld", "ADDRESS A0 A1 A2\nDATA Y\nY = A0 * A1\n");
  OpenAtStart(form, {folder.File("values.txt"), folder.File("decoder.pld")});
  QCoreApplication::processEvents();
  EXPECT_EQ(Items(), QStringList{"11AA22BB33CC44DD"}) << "the description went into the list";
  TLogicWindow& logic = form.Logic();
  EXPECT_TRUE(logic.isVisible());
  EXPECT_EQ(logic.Editor()->toPlainText(), "ADDRESS A0 A1 A2\nDATA Y\nY = A0 * A1\n");
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

// The program's name is dropped, and so is "--", after which even "-v.txt" counts as a file. The
// files need not exist.
TEST(CommandLine, FilesAreTakenInOrderAsAbsolutePaths) {
  const QDir here = QDir::current();
  EXPECT_EQ(FilesToOpen({"prombin", "b.hex", "sub/a.bin", "--", "-v.txt"}),
            (QStringList{here.absoluteFilePath("b.hex"), here.absoluteFilePath("sub/a.bin"),
                         here.absoluteFilePath("-v.txt")}));
  EXPECT_TRUE(FilesToOpen({"prombin"}).isEmpty());
}

// Qt's own options are single-dash words: none is taken for -h or -v.
TEST(CommandLine, OnlyHelpAndVersionEndTheRunBeforeTheWindow) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-reverse"}, {"-platformtheme", "x"}, {"-style", "fusion", "b.hex"}, {"--", "-v"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> arguments{"prombin"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must not grow or change from here
    // on.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    int argc = static_cast<int>(argv.size());
    // No value means that the run goes on to the window.
    EXPECT_EQ(AnswerWithoutWindow(argc, argv.data()), std::nullopt);
  }
}

// The built program itself, on a platform that does not exist: any attempt at
// a window would end it with Qt's fatal error.
TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutAWindow) {
  // The environment belongs to the whole test process, so the old values are kept and put back at
  // the end for later tests.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "nowindow");
  // The system's language says nothing: an English locale must not make it English.
  const QByteArray locale = qgetenv("LC_ALL");
  const QByteArray language = qgetenv("LANGUAGE");
  qputenv("LC_ALL", "C");
  qputenv("LANGUAGE", "en");
  const auto folder = prombin::test::NewTempFolder("prombin-startup-");
  const std::string version = std::string("prombin ") + PROMBIN_VERSION + "\n";
  struct Row {
    std::vector<std::string> args;
    bool help; // else the version
  };
  const Row rows[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--version"}, false},
      {{"-v"}, false},
      {{"-platform", "offscreen", "--version"}, false}, // after one of Qt's options
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    prombin::test::TRun run = prombin::test::RunProgram(PROMBIN_PATH, row.args, Io(folder));
    std::erase(run.out, '\r'); // text-mode output on Windows
#ifdef Q_OS_WIN
    run.out = QString::fromLocal8Bit(run.out).toStdString(); // a console program's ANSI code page
#endif
    EXPECT_EQ(run.code, 0) << run.err;
    // Keeps the line end. Without one in the output, npos + 1 wraps to 0, first is empty and the
    // checks on it fail.
    const std::string first = run.out.substr(0, run.out.find('\n') + 1);
    if (row.help) {
      // "Uso: prombin [opções] [ARQUIVO...]", Portuguese under any locale
      EXPECT_NE(first.find("prombin"), std::string::npos) << first;
      EXPECT_TRUE(first.ends_with(" [ARQUIVO...]\n")) << first;
      EXPECT_NE(run.out.find("-v, --version"), std::string::npos) << run.out;
      EXPECT_TRUE(first.starts_with("Uso: ")) << first;
      EXPECT_TRUE(first.ends_with(" [opções] [ARQUIVO...]\n")) << first;
      for (const char* heading : {"\nOpções:\n", "\nArgumentos:\n", "Mostra esta ajuda.",
                                  "Mostra a versão."})
        EXPECT_NE(run.out.find(heading), std::string::npos) << heading << "\n" << run.out;
      for (const char* english : {"Usage", "Options", "Arguments", "Displays"})
        EXPECT_EQ(run.out.find(english), std::string::npos) << english << "\n" << run.out;
    } else {
      // The whole output is compared, so any extra line fails too.
      EXPECT_EQ(run.out, version);
    }
  }
  qputenv("QT_QPA_PLATFORM", platform);
  qputenv("LC_ALL", locale);
  qputenv("LANGUAGE", language);
  std::filesystem::remove_all(folder);
}

// The message names the option without its dashes. No table.hex is written to this folder, yet the
// error expected is the option's.
TEST(CommandLine, AWrongOptionIsRefusedWithExitCode1) {
  const auto folder = prombin::test::NewTempFolder("prombin-startup-");
  const prombin::test::TRun run = prombin::test::RunProgram(
      PROMBIN_PATH, {"-platform", "offscreen", "--bogus", "table.hex"}, Io(folder));
#ifdef Q_OS_WIN
  const std::string err = QString::fromLocal8Bit(run.err).toStdString(); // the ANSI code page
#else
  const std::string& err = run.err;
#endif
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(err.find("'bogus'"), std::string::npos) << err;
  EXPECT_NE(err.find("Opção desconhecida"), std::string::npos) << err;
  std::filesystem::remove_all(folder);
}

} // namespace
