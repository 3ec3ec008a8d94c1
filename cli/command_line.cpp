#include "cli/command_line.h"

#include "cli/sysio.h"
#include "core/hexdigit.h"

#include <charconv>
#include <iostream>

namespace prombin::cli {

const char* const kExitCodes =
    "Códigos de saída:\n"
    "  0  sucesso\n"
    "  1  entrada com erro (linha ou registro inválido, arquivo de entrada ausente, ilegível\n"
    "     ou maior que 256 MiB, imagem maior que --size ou que a peça, lacuna sem valor de\n"
    "     preenchimento, uma imagem vazia, devices sem nenhuma peça, memória insuficiente)\n"
    "  2  uso incorreto da linha de comando (também: peça desconhecida, ou de valor vazio\n"
    "     desconhecido sem --fill)\n"
    "  3  o arquivo de saída já existe (não foi alterado)\n"
    "  4  não foi possível escrever a saída\n"
    "  5  verify: a imagem e o arquivo lido diferem; simulate: algum vetor falhou; jed\n"
    "     --vectors: algum vetor falhou no mapa (nada foi escrito)\n"
    "  6  jed: o projeto não cabe no GAL (o motivo dá os números; nada foi escrito)\n";

const char* const kInputFormats =
    "Intel HEX (linhas ':'), S-record (linhas S0-S9) e binário são reconhecidos pelo\n"
    "conteúdo; --from ihex|srec|bin diz o formato quando o conteúdo engana.\n";

namespace {

constexpr const char* kSizeWithoutFill =
    "--size precisa de --fill HH, o valor de um byte vazio do chip (00 na maioria das "
    "PROMs bipolares, FF nas EPROMs): completar com o valor errado queima numa PROM "
    "bipolar fusíveis que não voltam atrás, por isso o prombin-cli nunca adivinha";

// A whole number in base 10 or 16, with nothing after it.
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

std::string UnknownBlank(const catalogue::TDevice& device) {
  return "o valor vazio do " + std::string(device.part) +
         " não é conhecido (nenhuma fonte o confirma); dê --fill HH com o byte de um chip "
         "vazio: completar com o valor errado queima fusíveis que não voltam atrás, por isso o "
         "prombin-cli nunca adivinha";
}

} // namespace

CLI::App* TCommandSet::Add(const std::string& name, const std::string& description,
                           std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  command->group("Comandos");
  command->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  commands_.emplace_back(command, std::move(run));
  return command;
}

std::optional<int> TCommandSet::RunParsed() const {
  for (const auto& [command, run] : commands_) {
    if (command->parsed()) return run();
  }
  return std::nullopt;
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

std::optional<std::uint32_t> AddressFromText(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::optional<std::uint64_t> value = NumberFromText(text.substr(hex ? 2 : 0), hex ? 16 : 10);
  if (!value || *value > 0xFFFFFFFF) return {};
  return static_cast<std::uint32_t>(*value);
}

std::string DeviceFrom(const std::string& text, const catalogue::TDevice*& device) {
  device = catalogue::FindDevice(text).device;
  if (device != nullptr) return "";
  if (const catalogue::TPldMatch pld = catalogue::FindPld(text)) {
    return std::string(pld.name) + " é uma PAL/GAL (" + std::to_string(pld.pld->pins) +
           " pinos, " + std::to_string(pld.pld->fuses) +
           " fusíveis): grava-se nela um mapa de fusíveis JEDEC (.jed), não uma imagem; "
           "prombin-cli jed escreve o de um GAL (veja devices --pld)";
  }
  std::string error = "peça desconhecida: " + text;
  const std::vector<std::string_view> closest = catalogue::ClosestNames(text);
  if (closest.empty()) return error + "; a lista: prombin-cli devices";
  error += "; as mais próximas:";
  for (std::size_t i = 0; i < closest.size(); ++i) {
    error += (i == 0 ? " " : ", ") + std::string(closest[i]);
  }
  return error;
}

std::string FillFrom(const std::string& text, std::optional<std::uint8_t>& fill) {
  if (text.size() != 2 || (HexDigitValue(text[0]) | HexDigitValue(text[1])) < 0) {
    return "--fill aceita dois dígitos hexadecimais (00 a FF), não " + text;
  }
  fill = static_cast<std::uint8_t>(HexDigitValue(text[0]) << 4 | HexDigitValue(text[1]));
  return "";
}

std::string SizeAndFill(const TImageTexts& texts, bool fillAlone,
                        std::optional<std::uint64_t>& size, std::optional<std::uint8_t>& fill,
                        std::string& sizeName, const catalogue::TDevice*& device) {
  device = nullptr;
  if (!texts.device.empty()) {
    if (std::string error = DeviceFrom(texts.device, device); !error.empty()) return error;
  }
  if (!texts.size.empty()) {
    size = SizeFromText(texts.size);
    if (!size) {
      return "--size aceita um tamanho em bytes de 1 até 256M, com K ou M se quiser (256, 32K, "
             "1M), não " + texts.size;
    }
  } else if (device != nullptr) {
    size = catalogue::ImageBytes(*device);
    sizeName = "do " + std::string(device->part);
  }
  if (!texts.fill.empty()) {
    if (std::string error = FillFrom(texts.fill, fill); !error.empty()) return error;
  } else if (device != nullptr) {
    fill = catalogue::BlankByte(*device);
    if (!fill) return UnknownBlank(*device);
  }
  if (size && !fill) return kSizeWithoutFill;
  if (fill && !size && !fillAlone) return "--fill só vale com --size ou --device";
  return "";
}

std::string FormatFrom(const std::string& text, std::optional<formats::TFormat>& format) {
  if (text.empty()) format.reset();
  else if (text == "bin") format = formats::TFormat::fmBin;
  else if (text == "ihex") format = formats::TFormat::fmIntelHex;
  else if (text == "srec") format = formats::TFormat::fmSRecord;
  else return "--from aceita bin, ihex ou srec, não " + text;
  return "";
}

std::string OutputFormatFrom(const std::string& text, TOutputFormat& format) {
  if (text == "bin") format = TOutputFormat::ofBin;
  else if (text == "ihex") format = TOutputFormat::ofIntelHex;
  else if (text == "srec") format = TOutputFormat::ofSRecord;
  else return "-f aceita bin, ihex ou srec, não " + text;
  return "";
}

std::string BuildRequestFrom(const TBuildTexts& texts, TBuildRequest& request) {
  if (std::string error = OutputFormatFrom(texts.format, request.format); !error.empty()) {
    return error;
  }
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

void AddSizeOptions(CLI::App* command, TImageTexts& texts, const char* device) {
  command->add_option("--device", texts.device, device)->type_name("CHIP");
  command->add_option("--size", texts.size,
                      "Completa a imagem até N bytes (K e M valem: 32K); prevalece sobre --device")
      ->type_name("N");
  command->add_option("--fill", texts.fill,
                      "O byte vazio do chip: 00 ou FF, p. ex.; prevalece sobre --device")
      ->type_name("HH");
}

void AddFrom(CLI::App* command, std::string& from, const char* what) {
  command->add_option("--from", from, std::string("Formato ") + what +
                                          ", se o conteúdo engana (padrão: pelo conteúdo)")
      ->type_name("bin|ihex|srec");
}

void AddOutputOptions(CLI::App* command, TBuildTexts& texts, TBuildRequest& request) {
  command->add_option("-f,--format", texts.format, "Formato de saída (padrão: bin)")
      ->type_name("bin|ihex|srec");
  command->add_option("--offset", texts.offset,
                      "Endereço do primeiro byte em ihex e srec (padrão: 0; 0x para hex)")
      ->type_name("N");
  command->add_option("-o,--output", request.output,
                      "O arquivo a criar (nunca substitui um existente); - para a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  command->add_flag("--info", request.info,
                    "Mostra tamanho, somas e CRC-32 da imagem gravada na saída de erro");
}

} // namespace prombin::cli
