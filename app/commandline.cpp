#include "app/commandline.h"

#include <prombin_version.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeData>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include "ui/Unit1.h"
#include "ui/logic/logicwindow.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

#include <cstring>

namespace {

// Qt's parser writes its headings, its own options and its errors in English
// unless the system's language has a translation installed: prombin's answers
// are Portuguese on every system, whatever the locale.
class TParserTexts final : public QTranslator {
public:
  [[nodiscard]] bool isEmpty() const override { return false; }

  [[nodiscard]] QString translate(const char* context, const char* source, const char*,
                                  int) const override {
    if (context == nullptr || source == nullptr || std::strcmp(context, "QCommandLineParser") != 0)
      return {};
    static constexpr const char* kTexts[][2] = {
        {"Usage: %1", "Uso: %1"},
        {"[options]", "[opções]"},
        {"Options:", "Opções:"},
        {"Arguments:", "Argumentos:"},
        {"Displays help on commandline options.", "Mostra esta ajuda."},
        {"Displays help including Qt specific options.",
         "Mostra a ajuda com as opções do próprio Qt."},
        {"Displays version information.", "Mostra a versão."},
        {"Unknown option '%1'.", "Opção desconhecida: '%1'."},
        {"Unknown options: %1.", "Opções desconhecidas: %1."},
        {"Missing value after '%1'.", "Falta um valor depois de '%1'."},
        {"Unexpected value after '%1'.", "Valor inesperado depois de '%1'."},
    };
    for (const auto& text : kTexts)
      if (std::strcmp(source, text[0]) == 0) return QString::fromUtf8(text[1]);
    return {};
  }
};

// Once, for the application's whole run; the last installed is asked first.
void SpeakPortuguese() {
  static TParserTexts texts;
  QCoreApplication::installTranslator(&texts);
}

void Describe(QCommandLineParser& parser) {
  // Qt's own options are single-dash words (-platform, -reverse): never read
  // as bundles of letters, which would find -h or -v in them.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Prepara o conteúdo de memórias PROM de 4 ou 8 bits como arquivos .BIN.\n"
      "Os arquivos nomeados (.BIN, Intel HEX, S-record ou texto de valores) entram na lista\n"
      "ao abrir, em ordem, como se fossem soltos na janela: todos ou nenhum. Uma descrição\n"
      "lógica (.pld, .eqn ou .pla) abre na janela Lógica."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("ARQUIVO"),
                               QStringLiteral("Arquivos a importar para a lista"),
                               QStringLiteral("[ARQUIVO...]"));
}

// As the window names itself: the executable's name without folder and extension.
void NameTheProgram() {
  QCoreApplication::setApplicationName(
      QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  QCoreApplication::setApplicationVersion(QStringLiteral(PROMBIN_VERSION));
}

#ifdef _WIN32
// A window program starts without a console. Its answers go to the console of
// the command prompt that started it, if there is one (without one, from the
// Start menu or Explorer, Qt shows them in a message box); an output already
// redirected to a file or a pipe stays there.
void AttachParentConsole() {
  const auto redirected = [](DWORD id) {
    const HANDLE handle = GetStdHandle(id);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
  };
  const bool out = redirected(STD_OUTPUT_HANDLE);
  const bool err = redirected(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* stream = nullptr;
  if (!out) freopen_s(&stream, "CONOUT$", "w", stdout);
  if (!err) freopen_s(&stream, "CONOUT$", "w", stderr);
}
#else
void AttachParentConsole() {}
#endif

} // namespace

std::optional<int> AnswerWithoutWindow(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  Describe(parser);
  // Qt's own options are unknown here, and only help and version matter.
  (void)parser.parse(arguments);
  const bool help = parser.isSet(QStringLiteral("help"));
  if (!help && !parser.isSet(QStringLiteral("version"))) return std::nullopt;
  // No window system: prombin --help works over ssh and on a text console.
  QCoreApplication app(argc, argv);
  NameTheProgram();
  // Qt's other texts in the system's language, as in the window.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTexts);
  }
  SpeakPortuguese();
  AttachParentConsole();
  // Described again now that the texts of Qt's own options can be translated.
  QCommandLineParser answer;
  Describe(answer);
  (void)answer.parse(arguments);
  if (help) answer.showHelp(0);
  answer.showVersion(); // both end the program with exit code 0
}

QStringList FilesToOpen(const QStringList& arguments) {
  NameTheProgram();
  SpeakPortuguese();
  QCommandLineParser parser;
  Describe(parser);
  {
    QCommandLineParser probe;
    Describe(probe);
    // Something to print: a usage error or --help-all (which lists Qt's options too).
    if (!probe.parse(arguments) || probe.isSet(QStringLiteral("help-all"))) AttachParentConsole();
  }
  parser.process(arguments);
  QStringList files;
  for (const QString& name : parser.positionalArguments())
    files << QFileInfo(name).absoluteFilePath();
  return files;
}

void ImportAtStart(QWidget* window, const QStringList& files) {
  if (files.isEmpty()) return;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  QMimeData data;
  data.setUrls(urls);
  // Qt takes a drop only where the drag entered and was accepted, as with a mouse.
  const QPoint at = window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

void OpenAtStart(TForm1& form, const QStringList& files) {
  QStringList values;
  for (const QString& file : files) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("pld") || suffix == QLatin1String("eqn") ||
        suffix == QLatin1String("pla")) {
      // One editor: of several descriptions the last named stays in it.
      form.Logic().Open();
      form.Logic().OpenPath(file);
    } else {
      values << file;
    }
  }
  ImportAtStart(&form, values);
}
