// build and verify: the image of value files written out, or compared with
// what was read from a chip.

#include "cli/command_line.h"
#include "cli/fusemap_commands.h"

#include "cli/sysio.h"
#include "core/hexdigit.h"
#include "lines/dumptext.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace prombin::cli {

namespace {

using namespace prombin::lines;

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

constexpr const char* kDeviceRules =
    "--device CHIP (p. ex. 82S129, N82S129N, 27C256-15) toma do catálogo o tamanho (--size)\n"
    "e o byte vazio (--fill) da peça; numa peça de 4 bits, um nibble por byte (-t 8, o\n"
    "padrão). Não muda o modo -m. -t, --size e --fill dados explicitamente prevalecem.\n"
    "Se o valor vazio da peça não é conhecido, --fill é obrigatório. A lista: prombin-cli\n"
    "devices.\n";

// What verify --device knows of the part read back.
struct TPartCheck {
  std::uint8_t mask = 0xFF; // the bits the part has: 0x0F for a 4-bit part
  std::uint8_t blank = 0;   // its blank byte, expected past the image
  std::uint64_t size = 0;   // the whole part, as the read-back should hold it
  std::string name;         // for "mais que os N bytes do 82S129"
};

constexpr std::size_t kShownDifferences = 20;

std::string HexBytes(const std::uint8_t* data, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 0xF];
  }
  return text;
}

// The differing items of the part both have, the first ones in full; only
// the bits in mask count. Returns how many differ.
std::size_t ListDifferences(const TBinImage& expected, const std::uint8_t* read,
                            std::size_t common, std::size_t perItem, std::uint8_t mask,
                            std::string& report) {
  std::size_t differing = 0;
  for (std::size_t at = 0; at < common; at += perItem) {
    const std::size_t count = std::min(perItem, common - at);
    if (mask == 0xFF) {
      if (std::memcmp(expected.data() + at, read + at, count) == 0) continue;
    } else {
      bool same = true;
      for (std::size_t i = at; i < at + count; ++i) same &= ((expected[i] ^ read[i]) & mask) == 0;
      if (same) continue;
    }
    if (++differing > kShownDifferences) continue;
    report += "item " + std::to_string(at / perItem + 1) + " (bytes " + Hex(at, 4) + "–" +
              Hex(at + count - 1, 4) + "): esperado " + HexBytes(expected.data() + at, count) +
              ", lido " + HexBytes(read + at, count) + "\n";
  }
  return differing;
}

// The runs of bytes from begin to end that are not the blank byte (in the
// part's bits); returns how many runs there are.
std::size_t ListNotBlank(const std::uint8_t* read, std::size_t begin, std::size_t end,
                         const TPartCheck& part, std::string& report) {
  std::size_t runs = 0;
  std::size_t at = begin;
  const auto blank = [&](std::size_t i) { return ((read[i] ^ part.blank) & part.mask) == 0; };
  while (at < end) {
    if (blank(at)) {
      ++at;
      continue;
    }
    const std::size_t first = at;
    while (at < end && !blank(at)) ++at;
    if (++runs > kShownDifferences) continue;
    report += "bytes " + Hex(first, 4) + "–" + Hex(at - 1, 4) + ": não estão em branco\n";
  }
  return runs;
}

std::string Items(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " item diferente" : " itens diferentes");
}

std::string Runs(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " faixa fora de branco" : " faixas fora de branco");
}

int Compare(const TBinImage& expected, const TBinImage& read, std::size_t perItem,
            const std::optional<TPartCheck>& part, const std::string& name) {
  const std::uint8_t* readBytes = read.data();
  const std::size_t common = std::min(expected.size(), read.size());
  std::string report;
  const std::size_t differing =
      ListDifferences(expected, readBytes, common, perItem, part ? part->mask : 0xFF, report);
  if (differing > kShownDifferences) report += "e mais " + Items(differing - kShownDifferences) + "\n";
  // With a part the read-back is the whole part, blank past the image.
  const std::uint64_t wanted = part ? part->size : expected.size();
  std::size_t notBlank = 0;
  if (part) {
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(read.size(), wanted));
    notBlank = ListNotBlank(readBytes, common, end, *part, report);
    if (notBlank > kShownDifferences) report += "e mais " + Runs(notBlank - kShownDifferences) + "\n";
  }
  const bool sameSize = wanted == read.size();
  if (!sameSize) {
    report += "tamanho diferente: esperados " + std::to_string(wanted) + " bytes, lidos " +
              std::to_string(read.size()) + "\n";
  }
  const bool same = differing == 0 && notBlank == 0 && sameSize;
  if (same) {
    report += name + ": igual à imagem (" + std::to_string(read.size()) + " bytes)\n";
  } else {
    std::string causes;
    const auto add = [&](const std::string& cause) {
      causes += (causes.empty() ? "" : ", ") + cause;
    };
    if (differing != 0) add(Items(differing));
    if (notBlank != 0) add(Runs(notBlank));
    if (!sameSize) add("tamanho diferente");
    report += name + ": difere da imagem (" + causes + ")\n";
  }
  const int printed = Print(report);
  if (printed != ecWritten) return printed;
  return same ? ecWritten : ecDiffers;
}

// Empty when the texts make a request; otherwise the usage error.
std::string ImageRequestFrom(const TImageTexts& texts, TImageRequest& request,
                             const catalogue::TDevice*& device) {
  if (!TargetFromText(texts.target, request.target)) return "-t aceita 4 ou 8, não " + texts.target;
  if (texts.mode == "replicate") request.mode = TConversionMode::cmReplicate;
  else if (texts.mode == "zero") request.mode = TConversionMode::cmFillZero;
  else return "-m aceita replicate ou zero, não " + texts.mode;
  std::optional<std::uint8_t> fill;
  std::string error = SizeAndFill(texts, false, request.size, fill, request.sizeName, device);
  request.fill = fill.value_or(0);
  return error;
}

// -t, -m, --device, --size, --fill and the inputs, shared by build and verify.
void AddImageOptions(CLI::App* command, TImageTexts& texts, TImageRequest& request) {
  command->add_option("-t,--target", texts.target, "Memória de destino em bits (padrão: 8)")
      ->type_name("4|8");
  command->add_option("-m,--mode", texts.mode, "Conversão de 4 para 8 bits (padrão: replicate)")
      ->type_name("replicate|zero");
  AddSizeOptions(command, texts,
                 "A peça (veja devices): dá --size e --fill, e -t 8 numa peça de 4 bits");
  command->add_option("ENTRADA", request.inputs,
                      "Arquivos de valores, em ordem; nenhum ou - lê a entrada padrão")
      ->type_name("");
}

// An image of 0 bytes is no chip's: a build of it, or a verify against it, is a mistake.
int NoValues(const TImageRequest& request, const char* after) {
  Complain(std::string(request.inputs.size() > 1 ? "as entradas não têm" : "a entrada não tem") +
           " nenhum valor e uma imagem de 0 bytes não serve a nenhum chip" + after);
  return ecFaultyInput;
}

int RunBuild(const TBuildRequest& request) {
  if (RefuseTerminal(request.output)) return ecUsage;
  TBinImage image;
  if (const int code = MakeImage(request.image, image); code != ecWritten) return code;
  if (image.empty()) return NoValues(request.image, "; nada foi escrito");
  return WriteImage(request, std::move(image));
}

int RunVerify(const TImageRequest& request, const TImageInput& readBack,
              const std::optional<TPartCheck>& part) {
  TBinImage expected;
  if (const int code = MakeImage(request, expected); code != ecWritten) return code;
  if (expected.empty() && !part) return NoValues(request, "; nada a comparar");
  if (part && expected.size() > part->size) {
    Complain("a imagem tem " + std::to_string(expected.size()) + " bytes, mais que os " +
             std::to_string(part->size) + " bytes " + part->name);
    return ecFaultyInput;
  }
  TBinImage read;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(readBack, read, start, format)) return ecFaultyInput;
  return Compare(expected, read, ItemBytes(request.target), part, readBack.name);
}


struct TBuildCommand {
  TImageTexts texts;
  TBuildTexts outputTexts;
  TBuildRequest request;

  int Run() {
    const catalogue::TDevice* device = nullptr;
    std::string error = ImageRequestFrom(texts, request.image, device);
    if (error.empty()) error = BuildRequestFrom(outputTexts, request);
    if (error.empty() && request.output.empty()) error = "o nome do arquivo de saída está vazio";
    return error.empty() ? RunBuild(request) : UsageFailure(error);
  }
};

// A PAL or GAL read as a ROM against the image of its fuse map: address by
// address, only the bits its outputs drive.
int VerifyJedec(const std::string& file, const std::string& part, const std::string& names,
                const TImageInput& readBack) {
  TBinImage expected;
  int dataBits = 0;
  if (const int code = JedecImage(file, part, names, expected, dataBits, ""); code != ecWritten) return code;
  TBinImage read;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(readBack, read, start, format)) return ecFaultyInput;
  const TPartCheck check{static_cast<std::uint8_t>((1u << dataBits) - 1), 0, expected.size(), "do mapa"};
  return Compare(expected, read, 1, check, readBack.name);
}

struct TVerifyCommand {
  TImageTexts texts;
  TImageRequest request;
  std::string readBack;
  std::string from;
  std::string part;  // a .jed's part
  std::string names; // a .jed's lines

  int Run() {
    std::optional<formats::TFormat> format;
    if (std::string error = FormatFrom(from, format); !error.empty()) return UsageFailure(error);
    if (request.inputs.size() == 1 && JedecName(request.inputs[0])) {
      const TImageTexts plain;
      if (texts.target != plain.target || texts.mode != plain.mode || !texts.size.empty() || !texts.fill.empty() ||
          !texts.device.empty()) {
        return UsageFailure("-t, -m, --size, --fill e --device não valem para um mapa .jed (a peça é --part)");
      }
      return VerifyJedec(request.inputs[0], part, names, TImageInput{readBack, format, {}, 0});
    }
    if (!part.empty() || !names.empty()) return UsageFailure("--part e --names valem para um mapa .jed");
    const catalogue::TDevice* device = nullptr;
    std::string error = ImageRequestFrom(texts, request, device);
    const std::vector<std::string>& inputs = request.inputs;
    if (error.empty() && readBack == "-" &&
        (inputs.empty() || std::find(inputs.begin(), inputs.end(), "-") != inputs.end())) {
      error = "--against - e os valores não podem vir ambos da entrada padrão";
    }
    if (!error.empty()) return UsageFailure(error);
    // A chip read back starts at its address 0; gaps in it are blank when the blank is known.
    TImageInput input{readBack, format, {}, 0};
    if (request.size) input.fill = request.fill;
    std::optional<TPartCheck> part;
    if (device != nullptr) {
      part = TPartCheck{static_cast<std::uint8_t>(catalogue::IsFourBit(*device) ? 0x0F : 0xFF),
                        request.fill, *request.size, request.sizeName};
      request.size.reset(); // the rest is checked blank, not padded
    }
    return RunVerify(request, input, part);
  }
};

} // namespace

void AddBuildCommand(TCommandSet& commands) {
  auto options = std::make_shared<TBuildCommand>();
  CLI::App* build = commands.Add("build", "Grava um .BIN (ou HEX, S-record) a partir de valores",
                                 [options] { return options->Run(); });
  AddImageOptions(build, options->texts, options->request.image);
  AddOutputOptions(build, options->outputTexts, options->request);
  build->footer(std::string(kValueRules) + kBuildRules + kDeviceRules + "\n" + kExitCodes);
}

void AddVerifyCommand(TCommandSet& commands) {
  auto options = std::make_shared<TVerifyCommand>();
  CLI::App* verify =
      commands.Add("verify", "Compara o conteúdo lido de um chip com a imagem que os valores dão",
                   [options] { return options->Run(); });
  verify->add_option("--against", options->readBack,
                     "O arquivo lido do chip (.BIN, HEX ou S-record); - lê a entrada padrão")
      ->type_name("LIDO")
      ->required();
  AddFrom(verify, options->from, "de LIDO");
  AddPartOption(verify, options->part);
  verify->add_option("--names", options->names,
                     "De um mapa .jed: as linhas ADDRESS e DATA, os pinos na ordem das linhas de LIDO")
      ->type_name("ARQUIVO");
  AddImageOptions(verify, options->texts, options->request);
  verify->footer(std::string(kValueRules) +
                 "Lista os primeiros 20 itens diferentes e quantos mais há, e um tamanho "
                 "diferente.\n"
                 "Com --device o arquivo lido é o chip inteiro, desde o endereço 0: só contam os\n"
                 "bits da peça (os 4 de baixo numa peça de 4 bits), e depois da imagem o chip\n"
                 "deve estar em branco (\"bytes 0x0100–0x01FF: não estão em branco\" se não está);\n"
                 "lacunas de um HEX lido são o byte vazio.\n" + kDeviceRules + kInputFormats +
                 "\n" + kExitCodes);
}

} // namespace prombin::cli
