// prombin-cli: the window's value and .BIN rules for scripts, plus what a
// programmer asks for: HEX and S-records, device size, checksums, verify.
// This file builds the app, has each command add itself and runs the one given;
// the commands are in cli/*_commands.cpp.

#include "cli/command_line.h"
#include "cli/sysio.h"

#include <prombin_version.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

using namespace prombin;
using namespace prombin::cli;

namespace {

// The usage messages name the commands in this order (the help lists them in
// the order AddCommands adds them): a new command goes in both.
constexpr const char* kCommandNames =
    "build, verify, convert, info, dump, devices, split, merge, logic, equations, simulate ou jed";

std::shared_ptr<CLI::Formatter> PortugueseFormatter() {
  auto formatter = std::make_shared<CLI::Formatter>();
  formatter->label("Usage", "Uso");
  formatter->label("OPTIONS", "OPÇÕES");
  formatter->label("SUBCOMMAND", "COMANDO");
  formatter->label("SUBCOMMANDS", "COMANDOS");
  formatter->label("Positionals", "Argumentos");
  formatter->label("REQUIRED", "OBRIGATÓRIO");
  formatter->column_width(24);
  return formatter;
}

// The arguments an ExtrasError lists, in command-line order (CLI11 lists them reversed).
std::vector<std::string> ExtraArguments(const CLI::ExtrasError& error) {
  const std::string what = error.what();
  std::vector<std::string> arguments;
  std::size_t at = what.find(": ") + 2;
  while (at <= what.size()) {
    const std::size_t end = std::min(what.find(' ', at), what.size());
    arguments.insert(arguments.begin(), what.substr(at, end - at));
    at = end + 1;
  }
  return arguments;
}

// Usage errors in Portuguese. CLI11 only tells them apart by type and English text.
std::string UsageError(const CLI::ParseError& error) {
  const std::string what = error.what();
  if (const auto* extras = dynamic_cast<const CLI::ExtrasError*>(&error)) {
    std::string list;
    for (const std::string& argument : ExtraArguments(*extras)) list += " " + argument;
    return "argumento inesperado:" + list;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    return "falta a opção " + what.substr(0, what.find(' '));
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = what.substr(0, what.find(':'));
    if (what.find("missing") != std::string::npos) return "falta o valor de " + option;
    return "a opção " + option + " veio mais de uma vez";
  }
  return "linha de comando inválida (" + what + ")";
}

void SetUpApp(CLI::App& app) {
  app.formatter(PortugueseFormatter());
  // CLI11 would take "/x" for an option on Windows; here it is always a path.
  app.allow_windows_style_options(false);
  app.option_defaults()->group("Opções");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", std::string("prombin-cli ") + PROMBIN_VERSION,
                       "Mostra a versão e sai");
  app.footer(std::string("Cada entrada pode ter até 256 MiB.\n\n") + kExitCodes);
}

// The help lists the commands in the order they are added.
void AddCommands(TCommandSet& commands) {
  AddBuildCommand(commands);
  AddDumpCommand(commands);
  AddInfoCommand(commands);
  AddVerifyCommand(commands);
  AddDevicesCommand(commands);
  AddConvertCommand(commands);
  AddSplitCommand(commands);
  AddMergeCommand(commands);
  AddLogicCommand(commands);
  AddEquationsCommand(commands);
  AddSimulateCommand(commands);
  AddJedCommand(commands);
}

// Parses; an exit code when the run ends here (help, version, usage error).
std::optional<int> Parse(CLI::App& app, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return ecWritten;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << '\n';
    return ecWritten;
  } catch (const CLI::ExtrasError& e) {
    const std::string first = ExtraArguments(e).front();
    if (app.get_subcommands().empty() && first.rfind('-', 0) != 0) {
      return UsageFailure("comando desconhecido: " + first + " (use " + kCommandNames + ")");
    }
    return UsageFailure(UsageError(e));
  } catch (const CLI::ParseError& e) {
    return UsageFailure(UsageError(e));
  }
  return {};
}

int Run(int argc, char** argv) {
  CLI::App app{"Prepara o conteúdo de PROMs como arquivos .BIN, com as mesmas regras da janela "
               "do prombin.",
               "prombin-cli"};
  SetUpApp(app);
  TCommandSet commands(app);
  AddCommands(commands);
  if (const std::optional<int> code = Parse(app, Arguments(argc, argv))) return *code;
  if (const std::optional<int> code = commands.RunParsed()) return *code;
  return UsageFailure(std::string("falta o comando: ") + kCommandNames);
}

} // namespace

int main(int argc, char** argv) {
  // Memory can run out anywhere, most likely on a huge input: a clear message, not an abort.
  try {
    PrepareStandardStreams();
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain("memória insuficiente; nada foi escrito");
    return ecFaultyInput;
  }
}
