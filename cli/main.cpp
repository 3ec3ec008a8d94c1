// prombin-cli: the window's value and .BIN rules for scripts, plus what a
// programmer asks for: HEX and S-records, device size, checksums, verify.
// This file only reads the command line.

#include "cli/commands.h"
#include "cli/sysio.h"
#include "core/hexdigit.h"

#include <prombin_version.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

using namespace prombin;
using namespace prombin::cli;

namespace {

constexpr const char* kExitCodes =
    "Códigos de saída:\n"
    "  0  sucesso\n"
    "  1  entrada com erro (linha inválida, arquivo de entrada ausente, ilegível ou maior\n"
    "     que 256 MiB, imagem maior que --size, memória insuficiente)\n"
    "  2  uso incorreto da linha de comando\n"
    "  3  o arquivo de saída já existe (não foi alterado)\n"
    "  4  não foi possível escrever a saída\n"
    "  5  verify: a imagem e o arquivo lido diferem\n";

constexpr const char* kValueRules =
    "Cada linha traz um valor de 8 dígitos hexadecimais, maiúsculos ou minúsculos;\n"
    "espaços em volta não contam, e linhas vazias ou que começam com # são puladas.\n"
    "Com -t 8 cada dígito vira um byte: replicate repete o dígito nas duas metades\n"
    "(1A2B3C4D dá 11 AA 22 BB 33 CC 44 DD), zero põe 0 na metade alta (01 0A 02 0B ...);\n"
    "uma linha de 16 dígitos é um item já expandido e entra como está.\n"
    "Com -t 4 o valor entra como está: 4 bytes (1A 2B 3C 4D).\n"
    "Cada entrada pode ter até 256 MiB.\n"
    "Se alguma linha tiver erro, nada é escrito.\n";

constexpr const char* kBuildRules =
    "Com -f ihex sai Intel HEX, com -f srec Motorola S-record (registros de 16 bytes,\n"
    "linhas com CR LF), a partir do endereço de --offset.\n"
    "--size completa a imagem até o tamanho do chip com o byte de --fill: 00 na maioria\n"
    "das PROMs bipolares, FF nas EPROMs; o prombin-cli nunca adivinha esse valor.\n"
    "Com -o - a saída vai para a saída padrão, que não pode ser um terminal.\n";

constexpr const char* kSizeWithoutFill =
    "--size precisa de --fill HH, o valor de um byte vazio do chip (00 na maioria das "
    "PROMs bipolares, FF nas EPROMs): completar com o valor errado queima numa PROM "
    "bipolar fusíveis que não voltam atrás, por isso o prombin-cli nunca adivinha";

// What the options of build and verify hold before they are checked.
struct TImageTexts {
  std::string target = "8";
  std::string mode = "replicate";
  std::string size;
  std::string fill;
};

struct TBuildTexts {
  std::string format = "bin";
  std::string offset;
};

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

// A whole number in base 10 or 16, with nothing after it but suffix (when given).
std::optional<std::uint64_t> NumberFromText(std::string_view text, int base) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// Bytes, with K or M for KiB or MiB: 256, 32K, 1M; from 1 to the input limit.
std::optional<std::uint64_t> SizeFromText(std::string text) {
  std::uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  if (unit != 1) text.pop_back();
  const std::optional<std::uint64_t> count = NumberFromText(text, 10);
  if (!count || *count == 0 || *count > kInputLimit / unit) return {};
  return *count * unit;
}

// An address in decimal or, after 0x, in hex; at most 0xFFFFFFFF.
std::optional<std::uint32_t> AddressFromText(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::optional<std::uint64_t> value = NumberFromText(text.substr(hex ? 2 : 0), hex ? 16 : 10);
  if (!value || *value > 0xFFFFFFFF) return {};
  return static_cast<std::uint32_t>(*value);
}

// Empty when the texts make a request; otherwise the usage error.
std::string ImageRequestFrom(const TImageTexts& texts, TImageRequest& request) {
  if (!TargetFromText(texts.target, request.target)) return "-t aceita 4 ou 8, não " + texts.target;
  if (texts.mode == "replicate") request.mode = TConversionMode::cmReplicate;
  else if (texts.mode == "zero") request.mode = TConversionMode::cmFillZero;
  else return "-m aceita replicate ou zero, não " + texts.mode;
  if (texts.size.empty()) {
    return texts.fill.empty() ? "" : "--fill só vale com --size";
  }
  request.size = SizeFromText(texts.size);
  if (!request.size) {
    return "--size aceita um tamanho em bytes de 1 até 256M, com K ou M se quiser (256, 32K, "
           "1M), não " + texts.size;
  }
  if (texts.fill.empty()) return kSizeWithoutFill;
  if (texts.fill.size() != 2 || (HexDigitValue(texts.fill[0]) | HexDigitValue(texts.fill[1])) < 0) {
    return "--fill aceita dois dígitos hexadecimais (00 a FF), não " + texts.fill;
  }
  request.fill = static_cast<std::uint8_t>(HexDigitValue(texts.fill[0]) << 4 |
                                           HexDigitValue(texts.fill[1]));
  return "";
}

std::string BuildRequestFrom(const TBuildTexts& texts, TBuildRequest& request) {
  if (texts.format == "bin") request.format = TOutputFormat::ofBin;
  else if (texts.format == "ihex") request.format = TOutputFormat::ofIntelHex;
  else if (texts.format == "srec") request.format = TOutputFormat::ofSRecord;
  else return "-f aceita bin, ihex ou srec, não " + texts.format;
  if (texts.offset.empty()) return "";
  if (request.format == TOutputFormat::ofBin) {
    return "--offset só vale com -f ihex ou -f srec: um .BIN não guarda endereços";
  }
  const std::optional<std::uint32_t> offset = AddressFromText(texts.offset);
  if (!offset) {
    return "--offset aceita um endereço decimal ou 0x hexadecimal até 0xFFFFFFFF, não " +
           texts.offset;
  }
  request.offset = *offset;
  return "";
}

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Comandos");
  command->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  return command;
}

// -t, -m, --size, --fill and the inputs, shared by build and verify.
void AddImageOptions(CLI::App* command, TImageTexts& texts, TImageRequest& request) {
  command->add_option("-t,--target", texts.target, "Memória de destino em bits (padrão: 8)")
      ->type_name("4|8");
  command->add_option("-m,--mode", texts.mode, "Conversão de 4 para 8 bits (padrão: replicate)")
      ->type_name("replicate|zero");
  command->add_option("--size", texts.size, "Completa a imagem até N bytes (K e M valem: 32K)")
      ->type_name("N");
  command->add_option("--fill", texts.fill, "O byte vazio do chip para --size: 00 ou FF, p. ex.")
      ->type_name("HH");
  command->add_option("ENTRADA", request.inputs,
                      "Arquivos de valores, em ordem; nenhum ou - lê a entrada padrão")
      ->type_name("");
}

CLI::App* AddBuild(CLI::App& app, TImageTexts& texts, TBuildTexts& buildTexts,
                   TBuildRequest& request) {
  CLI::App* build = AddCommand(app, "build", "Grava um .BIN (ou HEX, S-record) a partir de valores");
  AddImageOptions(build, texts, request.image);
  build->add_option("-f,--format", buildTexts.format, "Formato de saída (padrão: bin)")
      ->type_name("bin|ihex|srec");
  build->add_option("--offset", buildTexts.offset,
                    "Endereço do primeiro byte em ihex e srec (padrão: 0; 0x para hex)")
      ->type_name("N");
  build->add_option("-o,--output", request.output,
                    "O arquivo a criar (nunca substitui um existente); - para a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  build->add_flag("--info", request.info,
                  "Mostra tamanho, somas e CRC-32 da imagem gravada na saída de erro");
  build->footer(std::string(kValueRules) + kBuildRules + "\n" + kExitCodes);
  return build;
}

CLI::App* AddVerify(CLI::App& app, TImageTexts& texts, TImageRequest& request,
                    std::string& readBack) {
  CLI::App* verify = AddCommand(
      app, "verify", "Compara o conteúdo lido de um chip com a imagem que os valores dão");
  verify->add_option("--against", readBack, "O arquivo lido do chip (binário); - lê a entrada padrão")
      ->type_name("LIDO")
      ->required();
  AddImageOptions(verify, texts, request);
  verify->footer(std::string(kValueRules) +
                 "Lista os primeiros 20 itens diferentes e quantos mais há, e um tamanho "
                 "diferente.\n\n" + kExitCodes);
  return verify;
}

struct TCommandLine {
  CLI::App app{"Prepara o conteúdo de PROMs como arquivos .BIN, com as mesmas regras da janela "
               "do prombin.",
               "prombin-cli"};
  TImageTexts imageTexts;
  TBuildTexts buildTexts;
  TBuildRequest build;
  TImageRequest verify;
  std::string readBack;
  std::string dumpTarget = "8";
  std::string dumpFile;
  std::vector<std::string> infoFiles;
  CLI::App* buildCommand = nullptr;
  CLI::App* verifyCommand = nullptr;
  CLI::App* dumpCommand = nullptr;
  CLI::App* infoCommand = nullptr;

  TCommandLine() {
    app.formatter(PortugueseFormatter());
    // CLI11 would take "/x" for an option on Windows; here it is always a path.
    app.allow_windows_style_options(false);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
    app.require_subcommand(0, 1); // build and verify share their option variables
    app.set_version_flag("--version", std::string("prombin-cli ") + PROMBIN_VERSION,
                         "Mostra a versão e sai");
    app.footer(std::string("Cada entrada pode ter até 256 MiB.\n\n") + kExitCodes);
    buildCommand = AddBuild(app, imageTexts, buildTexts, build);
    dumpCommand = AddCommand(app, "dump", "Mostra um .BIN como itens, um por linha, como build os lê");
    dumpCommand->add_option("-t,--target", dumpTarget,
                            "8: 16 dígitos por 8 bytes; 4: 8 dígitos por 4 bytes (padrão: 8)")
        ->type_name("4|8");
    dumpCommand->add_option("ARQUIVO", dumpFile, "O .BIN a mostrar; - lê a entrada padrão")
        ->type_name("");
    dumpCommand->footer(kExitCodes);
    infoCommand = AddCommand(app, "info", "Mostra tamanho, somas de 16 e 32 bits e CRC-32 de arquivos");
    infoCommand->add_option("ARQUIVO", infoFiles, "Os arquivos; nenhum ou - lê a entrada padrão")
        ->type_name("");
    infoCommand->footer(kExitCodes);
    verifyCommand = AddVerify(app, imageTexts, verify, readBack);
  }
};

// Parses; an exit code when the run ends here (help, version, usage error).
std::optional<int> Parse(TCommandLine& line, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  try {
    line.app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    std::cout << line.app.help();
    return ecWritten;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << '\n';
    return ecWritten;
  } catch (const CLI::ExtrasError& e) {
    const std::string first = ExtraArguments(e).front();
    if (line.app.get_subcommands().empty() && first.rfind('-', 0) != 0) {
      return UsageFailure("comando desconhecido: " + first + " (use build, verify, info ou dump)");
    }
    return UsageFailure(UsageError(e));
  } catch (const CLI::ParseError& e) {
    return UsageFailure(UsageError(e));
  }
  return {};
}

int Dispatch(TCommandLine& line) {
  if (line.buildCommand->parsed()) {
    std::string error = ImageRequestFrom(line.imageTexts, line.build.image);
    if (error.empty()) error = BuildRequestFrom(line.buildTexts, line.build);
    if (error.empty() && line.build.output.empty()) error = "o nome do arquivo de saída está vazio";
    return error.empty() ? RunBuild(line.build) : UsageFailure(error);
  }
  if (line.verifyCommand->parsed()) {
    std::string error = ImageRequestFrom(line.imageTexts, line.verify);
    const std::vector<std::string>& inputs = line.verify.inputs;
    if (error.empty() && line.readBack == "-" &&
        (inputs.empty() || std::find(inputs.begin(), inputs.end(), "-") != inputs.end())) {
      error = "--against - e os valores não podem vir ambos da entrada padrão";
    }
    return error.empty() ? RunVerify(line.verify, line.readBack) : UsageFailure(error);
  }
  if (line.dumpCommand->parsed()) {
    TTargetDevice target;
    if (!TargetFromText(line.dumpTarget, target)) {
      return UsageFailure("-t aceita 4 ou 8, não " + line.dumpTarget);
    }
    if (line.dumpFile.empty()) return UsageFailure("falta o arquivo .BIN a mostrar");
    return RunDump(target, line.dumpFile);
  }
  if (line.infoCommand->parsed()) return RunInfo(line.infoFiles);
  return UsageFailure("falta o comando: build, verify, info ou dump");
}

} // namespace

int main(int argc, char** argv) {
  // Memory can run out anywhere, most likely on a huge input: a clear message, not an abort.
  try {
    PrepareStandardStreams();
    TCommandLine line;
    if (const std::optional<int> code = Parse(line, Arguments(argc, argv))) return *code;
    return Dispatch(line);
  } catch (const std::bad_alloc&) {
    Complain("memória insuficiente; nada foi escrito");
    return ecFaultyInput;
  }
}
