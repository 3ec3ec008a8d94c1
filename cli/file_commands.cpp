// dump, info and convert: an image file shown as items, measured, or
// turned into another format.

#include "cli/command_line.h"
#include "cli/fusemap_commands.h"

#include "core/hexdigit.h"
#include "facts/imagefacts.h"
#include "lines/dumptext.h"

#include <algorithm>
#include <memory>

namespace prombin::cli {

namespace {

using namespace prombin::lines;

constexpr const char* kConvertDeviceRules =
    "--device CHIP (p. ex. 82S129, 27C256-15) toma do catálogo o tamanho (--size) e o byte\n"
    "vazio (--fill) da peça; --size e --fill dados explicitamente prevalecem. Se o valor\n"
    "vazio da peça não é conhecido, --fill é obrigatório. A lista: prombin-cli devices.\n";

struct TConvertRequest {
  TImageInput input;
  TOutputFormat format = TOutputFormat::ofBin;
  std::optional<std::uint64_t> size; // padded to it with fill
  std::string sizeName = "de --size";
  std::string output; // "-" for standard output
};

int RunDump(TTargetDevice target, const TImageInput& input) {
  TBinImage bytes;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(input, bytes, start, format)) return ecFaultyInput;
  const std::string& file = input.name;
  // A chip read back as 0 bytes is a failed read; printing nothing would hide it.
  if (bytes.empty()) {
    Complain(file + ": " + EmptyImage(format));
    return ecFaultyInput;
  }
  const std::size_t perItem = ItemBytes(target);
  if (bytes.size() % perItem != 0) {
    Complain(file + ": o tamanho, " + std::to_string(bytes.size()) +
             " bytes, não é múltiplo de " + std::to_string(perItem) + " (um item de -t " +
             (target == TTargetDevice::td8Bits ? "8" : "4") + ")");
    return ecFaultyInput;
  }
  // Text goes out in pieces so a large file needs no second copy of itself.
  constexpr std::size_t kPiece = std::size_t{32} << 10;
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    text.clear();
    AppendDumpText(bytes.data() + at, std::min(kPiece, bytes.size() - at), target, text);
    if (const int code = Print(text); code != ecWritten) return code;
  }
  return ecWritten;
}

int RunInfo(const std::vector<TImageInput>& inputs, const std::string& part) {
  const std::vector<TImageInput> names =
      inputs.empty() ? std::vector<TImageInput>{{"-", {}, {}, {}}} : inputs;
  int code = ecWritten;
  TBinImage bytes;
  for (const TImageInput& input : names) {
    if (!input.from && JedecName(input.name)) { // --from reads a .jed as the image it says
      if (const int jed = RunJedecInfo(input.name, part); jed != ecWritten) code = jed;
      continue;
    }
    std::uint32_t start = 0;
    formats::TFormat format{};
    if (!ReadImageInput(input, bytes, start, format)) {
      code = ecFaultyInput; // the others are still shown
      continue;
    }
    std::string text = input.name + ": " + FactsText(ImageFacts(bytes.data(), bytes.size()));
    if (format != formats::TFormat::fmBin) {
      const char* kind = format == formats::TFormat::fmIntelHex ? "Intel HEX" : "S-record";
      text += std::string("; ") + kind +
              (bytes.empty() ? std::string(", sem dados")
                             : ", endereços " + Hex(start, 4) + "–" +
                                   Hex(start + std::uint64_t{bytes.size()} - 1, 4));
    }
    if (Print(text + "\n") != ecWritten) return ecNotWritten;
  }
  return code;
}

int RunConvert(const TConvertRequest& request) {
  if (RefuseTerminal(request.output)) return ecUsage;
  TBinImage image;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(request.input, image, start, format)) return ecFaultyInput;
  if (request.size) {
    if (image.size() > *request.size) {
      Complain("a imagem tem " + std::to_string(image.size()) + " bytes, mais que os " +
               std::to_string(*request.size) + " bytes " + request.sizeName +
               "; nada foi escrito");
      return ecFaultyInput;
    }
    image.resize(*request.size, request.input.fill.value_or(0));
  }
  if (image.empty()) {
    Complain(request.input.name + ": " + EmptyImage(format) + "; nada foi escrito");
    return ecFaultyInput;
  }
  if (request.format != TOutputFormat::ofBin &&
      start + std::uint64_t{image.size()} > formats::kLastAddress + 1) {
    Complain("a imagem, de " + std::to_string(image.size()) + " bytes a partir de " +
             Hex(start, 4) + ", passa do endereço 0xFFFFFFFF; nada foi escrito");
    return ecFaultyInput;
  }
  return Emit(request.output, request.format, image, start);
}

struct TDumpCommand {
  std::string target = "8";
  std::string file;
  std::string from;

  int Run() const {
    std::optional<formats::TFormat> format;
    if (std::string error = FormatFrom(from, format); !error.empty()) return UsageFailure(error);
    TTargetDevice device;
    if (!TargetFromText(target, device)) return UsageFailure("-t aceita 4 ou 8, não " + target);
    if (file.empty()) return UsageFailure("falta o arquivo a mostrar");
    return RunDump(device, TImageInput{file, format, {}, {}});
  }
};

struct TInfoCommand {
  std::vector<std::string> files;
  std::string part; // a .jed's part
  std::string from;

  int Run() const {
    std::optional<formats::TFormat> format;
    if (std::string error = FormatFrom(from, format); !error.empty()) return UsageFailure(error);
    std::vector<TImageInput> inputs;
    for (const std::string& name : files) inputs.push_back({name, format, {}, {}});
    if (!part.empty() && (format || std::none_of(files.begin(), files.end(), JedecName))) {
      return UsageFailure("--part vale para um mapa .jed, e nenhum ARQUIVO é um");
    }
    return RunInfo(inputs, part);
  }
};

struct TConvertCommand {
  TImageTexts texts;
  std::string format;
  std::string offset;
  std::string from;
  TConvertRequest request;

  int Run() {
    std::string error = FormatFrom(from, request.input.from);
    if (!error.empty()) return UsageFailure(error);
    error = OutputFormatFrom(format, request.format);
    if (error.empty() && !offset.empty()) {
      request.input.offset = AddressFromText(offset);
      if (!request.input.offset) {
        error = "--offset aceita um endereço decimal ou 0x hexadecimal até 0xFFFFFFFF, não " +
                offset;
      }
    }
    const catalogue::TDevice* device = nullptr;
    if (error.empty()) {
      error = SizeAndFill(texts, true, request.size, request.input.fill, request.sizeName, device);
    }
    if (error.empty() && request.output.empty()) error = "o nome do arquivo de saída está vazio";
    return error.empty() ? RunConvert(request) : UsageFailure(error);
  }
};

} // namespace

void AddDumpCommand(TCommandSet& commands) {
  auto options = std::make_shared<TDumpCommand>();
  CLI::App* dump = commands.Add(
      "dump", "Mostra um .BIN (ou HEX, S-record) como itens, um por linha, como build os lê",
      [options] { return options->Run(); });
  dump->add_option("-t,--target", options->target,
                   "8: 16 dígitos por 8 bytes; 4: 8 dígitos por 4 bytes (padrão: 8)")
      ->type_name("4|8");
  dump->add_option("ARQUIVO", options->file, "O arquivo a mostrar; - lê a entrada padrão")
      ->type_name("");
  AddFrom(dump, options->from);
  dump->footer(std::string(kInputFormats) +
               "A imagem de um HEX ou S-record começa no seu menor endereço.\n\n" + kExitCodes);
}

void AddInfoCommand(TCommandSet& commands) {
  auto options = std::make_shared<TInfoCommand>();
  CLI::App* info =
      commands.Add("info", "Mostra tamanho, somas de 16 e 32 bits e CRC-32 de arquivos",
                   [options] { return options->Run(); });
  info->add_option("ARQUIVO", options->files, "Os arquivos; nenhum ou - lê a entrada padrão")
      ->type_name("");
  AddFrom(info, options->from);
  AddPartOption(info, options->part);
  info->footer(std::string(kInputFormats) +
               "De um HEX ou S-record, os números são da imagem (do menor ao maior "
               "endereço), não do texto.\n\n" + kExitCodes);
}

void AddConvertCommand(TCommandSet& commands) {
  auto options = std::make_shared<TConvertCommand>();
  CLI::App* convert = commands.Add("convert", "Converte entre .BIN, Intel HEX e S-record",
                                   [options] { return options->Run(); });
  convert->add_option("ENTRADA", options->request.input.name,
                      "O arquivo a converter; - lê a entrada padrão")
      ->type_name("")
      ->required();
  convert->add_option("-o,--output", options->request.output,
                      "O arquivo a criar (nunca substitui um existente); - para a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  convert->add_option("-f,--format", options->format, "Formato de saída")
      ->type_name("bin|ihex|srec")
      ->required();
  convert->add_option("--offset", options->offset,
                      "Endereço do primeiro byte da imagem (0x para hex)")
      ->type_name("N");
  AddSizeOptions(convert, options->texts, "A peça (veja devices): dá --size e --fill");
  AddFrom(convert, options->from);
  convert->footer(
      std::string(kInputFormats) +
      "A imagem vai do menor endereço da entrada, ou de --offset (dados abaixo dele são\n"
      "erro), ao maior; de um .BIN, começa em --offset ou 0. Um HEX ou S-record de saída\n"
      "guarda esses endereços. Uma lacuna entre registros recebe o byte de --fill ou o\n"
      "byte vazio de --device; sem eles, é um erro que diz onde está.\n"
      "--size (com --fill) ou --device completam a imagem até o tamanho do chip.\n" +
      kConvertDeviceRules + "\n" + kExitCodes);
}

} // namespace prombin::cli
