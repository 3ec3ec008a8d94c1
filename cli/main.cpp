// prombin-cli: the window's value and .BIN rules for scripts. The rules come
// from prombin_core; this file only reads the command line.

#include "cli/commands.h"

#include <prombin_version.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace prombin;
using namespace prombin::cli;

namespace {

constexpr const char* kExitCodes =
    "Códigos de saída:\n"
    "  0  sucesso\n"
    "  1  entrada com erro (linha inválida, arquivo de entrada ausente ou ilegível)\n"
    "  2  uso incorreto da linha de comando\n"
    "  3  o arquivo de saída já existe (não foi alterado)\n"
    "  4  não foi possível escrever a saída\n";

constexpr const char* kBuildRules =
    "Cada linha traz um valor de 8 dígitos hexadecimais, maiúsculos ou minúsculos;\n"
    "espaços em volta não contam, e linhas vazias ou que começam com # são puladas.\n"
    "Com -t 8 cada dígito vira um byte: replicate repete o dígito nas duas metades\n"
    "(1A2B3C4D dá 11 AA 22 BB 33 CC 44 DD), zero põe 0 na metade alta (01 0A 02 0B ...);\n"
    "uma linha de 16 dígitos é um item já expandido e entra como está.\n"
    "Com -t 4 o valor entra como está: 4 bytes (1A 2B 3C 4D).\n"
    "Com -o - a imagem vai para a saída padrão, que não pode ser um terminal.\n"
    "Se alguma linha tiver erro, nada é escrito.\n";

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

int UsageFailure(const std::string& message) {
  Complain(message);
  std::cerr << "Para ver o uso: prombin-cli --help\n";
  return ecUsage;
}

bool TargetFromText(const std::string& text, TTargetDevice& target) {
  if (text == "8") target = TTargetDevice::td8Bits;
  else if (text == "4") target = TTargetDevice::td4Bits;
  else return false;
  return true;
}

} // namespace

int main(int argc, char** argv) {
  CLI::App app("Prepara o conteúdo de PROMs como arquivos .BIN, com as mesmas regras da "
               "janela do prombin.",
               "prombin-cli");
  app.formatter(PortugueseFormatter());
  app.option_defaults()->group("Opções");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.set_version_flag("--version", std::string("prombin-cli ") + PROMBIN_VERSION,
                       "Mostra a versão e sai");
  app.footer(kExitCodes);

  std::string targetText = "8";
  std::string modeText = "replicate";
  TBuildRequest request;
  CLI::App* build = app.add_subcommand("build", "Grava um .BIN a partir de valores, um por linha");
  build->group("Comandos");
  build->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  build->add_option("-t,--target", targetText, "Memória de destino em bits (padrão: 8)")
      ->type_name("4|8");
  build->add_option("-m,--mode", modeText, "Conversão de 4 para 8 bits (padrão: replicate)")
      ->type_name("replicate|zero");
  build->add_option("-o,--output", request.output,
                    "O .BIN a criar (nunca substitui um existente); - para a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  build->add_option("ENTRADA", request.inputs,
                    "Arquivos de valores, em ordem; nenhum ou - lê a entrada padrão")
      ->type_name("");
  build->footer(std::string(kBuildRules) + "\n" + kExitCodes);

  std::string dumpTargetText = "8";
  std::string dumpFile;
  CLI::App* dump =
      app.add_subcommand("dump", "Mostra um .BIN como itens, um por linha, como build os lê");
  dump->group("Comandos");
  dump->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  dump->add_option("-t,--target", dumpTargetText,
                   "8: 16 dígitos por 8 bytes; 4: 8 dígitos por 4 bytes (padrão: 8)")
      ->type_name("4|8");
  dump->add_option("ARQUIVO", dumpFile, "O .BIN a mostrar; - lê a entrada padrão")->type_name("");
  dump->footer(kExitCodes);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return ecWritten;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << '\n';
    return ecWritten;
  } catch (const CLI::ExtrasError& e) {
    const std::string first = ExtraArguments(e).front();
    if (!build->parsed() && !dump->parsed() && first.rfind('-', 0) != 0) {
      return UsageFailure("comando desconhecido: " + first + " (use build ou dump)");
    }
    return UsageFailure(UsageError(e));
  } catch (const CLI::ParseError& e) {
    return UsageFailure(UsageError(e));
  }

  if (build->parsed()) {
    if (!TargetFromText(targetText, request.target)) {
      return UsageFailure("-t aceita 4 ou 8, não " + targetText);
    }
    if (modeText == "replicate") request.mode = TConversionMode::cmReplicate;
    else if (modeText == "zero") request.mode = TConversionMode::cmFillZero;
    else return UsageFailure("-m aceita replicate ou zero, não " + modeText);
    if (request.output.empty()) return UsageFailure("o nome do arquivo de saída está vazio");
    return RunBuild(request);
  }
  if (dump->parsed()) {
    TTargetDevice target;
    if (!TargetFromText(dumpTargetText, target)) {
      return UsageFailure("-t aceita 4 ou 8, não " + dumpTargetText);
    }
    if (dumpFile.empty()) return UsageFailure("falta o arquivo .BIN a mostrar");
    return RunDump(target, dumpFile);
  }
  return UsageFailure("falta o comando: build ou dump");
}
