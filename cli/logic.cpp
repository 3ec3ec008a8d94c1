// logic: an image from a description or a PLA; equations: an image's minimal equations.

#include "cli/commands.h"

#include "cli/sysio.h"
#include "logic/logic.h"

#include <bit>
#include <cstdio>

namespace prombin::cli {

namespace {

// Faults listed of a description, as build lists faulty lines.
constexpr std::size_t kShownFaults = 20;

std::string Faults(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " falha" : " falhas");
}

// A part as the logic library sees it; none when its size is no power of two.
std::optional<logic::TChipShape> ShapeOf(const catalogue::TDevice& device) {
  const std::uint32_t words = catalogue::ImageBytes(device);
  if (!std::has_single_bit(words)) return std::nullopt;
  logic::TChipShape shape;
  shape.part = std::string(device.part);
  shape.addressLines = std::countr_zero(words);
  shape.dataBits = static_cast<int>(device.bits);
  shape.blank = catalogue::BlankByte(device);
  return shape;
}

std::optional<logic::TChipShape> Lookup(std::string_view part) {
  const catalogue::TDevice* device = catalogue::FindDevice(part).device;
  if (device == nullptr) return std::nullopt;
  return ShapeOf(*device);
}

std::string Where(const std::string& file, const logic::TFault& fault) {
  std::string where = file;
  if (fault.line != 0) where += ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column);
  return where + ": " + fault.message;
}

std::string Text(const TBinImage& bytes) { return {bytes.begin(), bytes.end()}; }

int Print(const std::string& text) {
  const int error = WriteStandardOutput(text.data(), text.size());
  if (error == 0) return ecWritten;
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return ecNotWritten;
}

// The shape of --device's part; false after the complaint when it has none.
bool DeviceShape(const catalogue::TDevice* part, std::optional<logic::TChipShape>& device) {
  if (part == nullptr) return true;
  device = ShapeOf(*part);
  if (!device) {
    Complain("o " + std::string(part->part) + " não tem um número de palavras que seja potência de 2");
  }
  return device.has_value();
}

} // namespace

int RunLogic(const TLogicRequest& request) {
  const TBuildRequest& build = request.build;
  if (build.output == "-" && StandardOutputIsTerminal()) {
    Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
             "ou use -o ARQUIVO");
    return ecUsage;
  }
  std::optional<logic::TChipShape> device;
  if (!DeviceShape(request.device, device)) return ecUsage;
  TBinImage bytes;
  if (!ReadInput(request.input, bytes)) return ecFaultyInput;
  const logic::TReadResult read = logic::ReadLogic(Text(bytes), device, &Lookup);
  if (!read.ok) {
    for (std::size_t i = 0; i < read.faults.size() && i < kShownFaults; ++i) {
      Complain(Where(request.input, read.faults[i]));
    }
    if (read.faultCount > kShownFaults) {
      Complain("e mais " + Faults(read.faultCount - kShownFaults));
    }
    if (read.faultCount > 1) Complain(Faults(read.faultCount) + "; nada foi escrito");
    return read.unknownPart ? ecUsage : ecFaultyInput;
  }
  logic::TImageResult image = logic::BuildImage(read.logic, request.fill);
  if (!image.ok) {
    std::string bits;
    for (const int bit : image.openBits) {
      const std::string& name = read.logic.names.data[static_cast<std::size_t>(bit)];
      bits += (bits.empty() ? "" : ", ") + (name.empty() ? "D" + std::to_string(bit) : name);
    }
    const std::string& part = read.logic.shape.part;
    Complain(std::string(image.openBits.size() == 1 ? "o bit " : "os bits ") + bits +
             (read.logic.fromPla ? " têm pontos sem valor (sem equação ou don't-care)"
                                 : (image.openBits.size() == 1 ? " não tem equação" : " não têm equação")) +
             " e o valor vazio " + (part.empty() ? "da PROM" : "do " + part) +
             " não é conhecido; dê --fill HH com o byte de um chip vazio: o valor errado queima "
             "fusíveis que não voltam atrás, por isso o prombin-cli nunca adivinha");
    return ecUsage;
  }
  return WriteImage(build, std::move(image.image));
}

int RunEquations(const TEquationsRequest& request) {
  std::optional<logic::TChipShape> device;
  if (!DeviceShape(request.device, device)) return ecUsage;
  logic::TNames given;
  if (!request.names.empty()) {
    TBinImage bytes;
    if (!ReadInput(request.names, bytes)) return ecFaultyInput;
    const logic::TNamesResult names = logic::ReadNames(Text(bytes));
    if (!names.ok) {
      Complain(Where(request.names, names.fault));
      return ecFaultyInput;
    }
    given = names.names;
  }
  TBinImage image;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(request.input, image, start, format)) return ecFaultyInput;
  logic::TChipShape shape;
  if (std::string error = logic::ShapeOfImage(image.size(), device, shape); !error.empty()) {
    Complain(request.input.name + ": " + error);
    return ecFaultyInput;
  }
  logic::TNames names;
  if (std::string error = logic::CompleteNames(given, shape.addressLines, shape.dataBits, names);
      !error.empty()) {
    Complain(request.names + ": " + error);
    return ecFaultyInput;
  }
  if (shape.dataBits == 4) {
    for (const std::uint8_t byte : image) {
      if ((byte & 0xF0) != 0) {
        Complain("aviso: " + request.input.name + " tem bytes com a metade alta diferente de 0; "
                 "numa peça de 4 bits só a metade baixa conta");
        break;
      }
    }
  }
  logic::TMinimiseOptions options;
  options.choosePolarity = !request.pla;
  const logic::TMinimised minimised = logic::MinimiseImage(image, shape, options);
  return Print(request.pla ? logic::WritePla(minimised, names)
                           : logic::WriteEquations(minimised, names,
                                                   request.cupl ? logic::TStyle::stCupl
                                                                : logic::TStyle::stPalasm));
}

} // namespace prombin::cli
