#include "cli/commands.h"

#include "cli/sysio.h"
#include "core/binfile.h"
#include "core/hexdigit.h"
#include "facts/imagefacts.h"
#include "formats/formats.h"
#include "lines/dumptext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace prombin::cli {

using namespace prombin::lines;

namespace {

constexpr std::size_t kShownDifferences = 20;

int NotWrittenToStdout(int error) {
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return ecNotWritten;
}

int Print(std::string_view text) {
  const int error = WriteStandardOutput(text.data(), text.size());
  return error == 0 ? ecWritten : NotWrittenToStdout(error);
}

int Saved(const std::string& path, TSaveOutcome outcome) {
  switch (outcome) {
  case TSaveOutcome::soSaved:
    return ecWritten;
  case TSaveOutcome::soExists:
    Complain(path + ": este arquivo já existe; escolha outro nome (ele não foi alterado)");
    return ecOutputExists;
  case TSaveOutcome::soNotSaved:
    break;
  }
  Complain(path + ": não foi possível gravar o arquivo; verifique se a pasta existe e as "
                  "permissões de escrita");
  return ecNotWritten;
}

// The one way out for what build and convert make: a new file through core's
// writer, or standard output. A HEX or S-record text, some 2.8 times the
// image, is made and written a piece at a time, so it never needs room of
// its own: an 8 MiB .BIN to HEX held 35 MiB at its peak with the whole text.
int Emit(const std::string& output, TOutputFormat format, const TBinImage& image,
         std::uint32_t offset) {
  if (format == TOutputFormat::ofBin) {
    if (output != "-") return Saved(output, SaveBinImage(output, image));
    const int error = WriteStandardOutput(image.data(), image.size());
    return error == 0 ? ecWritten : NotWrittenToStdout(error);
  }
  formats::TRecordPieces pieces(format == TOutputFormat::ofIntelHex
                                    ? formats::TRecordKind::rkIntelHex
                                    : formats::TRecordKind::rkSRecords,
                                image, offset);
  if (output != "-") return Saved(output, SaveBinPieces(output, [&] { return pieces.Next(); }));
  for (std::span<const std::uint8_t> piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
    if (const int error = WriteStandardOutput(piece.data(), piece.size()); error != 0) {
      return NotWrittenToStdout(error);
    }
  }
  return ecWritten;
}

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

std::string BlankText(const catalogue::TDevice& device) {
  const std::optional<std::uint8_t> blank = catalogue::BlankByte(device);
  if (!blank) return "desconhecido";
  return *blank == 0 ? "00" : "FF";
}

std::string Padded(std::string text, std::size_t width) {
  // Columns by characters: the names and numbers here are ASCII.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

} // namespace

void Complain(const std::string& message) {
  std::fputs(("prombin-cli: " + message + "\n").c_str(), stderr);
}

int RunBuild(const TBuildRequest& request) {
  if (request.output == "-" && StandardOutputIsTerminal()) {
    Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
             "ou use -o ARQUIVO");
    return ecUsage;
  }
  TBinImage image;
  if (const int code = MakeImage(request.image, image); code != ecWritten) return code;
  return WriteImage(request, std::move(image));
}

int RunVerify(const TImageRequest& request, const TImageInput& readBack,
              const std::optional<TPartCheck>& part) {
  TBinImage expected;
  if (const int code = MakeImage(request, expected); code != ecWritten) return code;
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

int RunDump(TTargetDevice target, const TImageInput& input) {
  TBinImage bytes;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(input, bytes, start, format)) return ecFaultyInput;
  const std::string& file = input.name;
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

int RunInfo(const std::vector<TImageInput>& inputs) {
  const std::vector<TImageInput> names =
      inputs.empty() ? std::vector<TImageInput>{{"-", {}, {}, {}}} : inputs;
  int code = ecWritten;
  TBinImage bytes;
  for (const TImageInput& input : names) {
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

int RunDevices(const std::string& text) {
  const std::vector<const catalogue::TDevice*> found = catalogue::MatchDevices(text);
  if (found.empty()) {
    std::string message = "nenhuma peça tem \"" + text + "\" no nome";
    const std::vector<std::string_view> closest = catalogue::ClosestNames(text);
    if (!closest.empty()) {
      message += "; os nomes mais próximos:";
      for (std::size_t i = 0; i < closest.size(); ++i) {
        message += (i == 0 ? " " : ", ") + std::string(closest[i]);
      }
    }
    Complain(message);
    return ecFaultyInput;
  }
  std::string listing;
  for (const catalogue::TDevice* device : found) {
    std::string names(device->part);
    for (const std::string_view also : device->also) names += " " + std::string(also);
    listing += Padded(names, 24) + " " +
               Padded(std::to_string(device->words) + " × " + std::to_string(device->bits), 12) +
               Padded(std::to_string(catalogue::ImageBytes(*device)) + " bytes", 14) +
               "vazio " + Padded(BlankText(*device), 13) + std::string(device->source) + "\n";
  }
  return Print(listing);
}

int RunConvert(const TConvertRequest& request) {
  if (request.output == "-" && StandardOutputIsTerminal()) {
    Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
             "ou use -o ARQUIVO");
    return ecUsage;
  }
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
  if (request.format != TOutputFormat::ofBin &&
      start + std::uint64_t{image.size()} > formats::kLastAddress + 1) {
    Complain("a imagem, de " + std::to_string(image.size()) + " bytes a partir de " +
             Hex(start, 4) + ", passa do endereço 0xFFFFFFFF; nada foi escrito");
    return ecFaultyInput;
  }
  return Emit(request.output, request.format, image, start);
}

} // namespace prombin::cli

namespace prombin::cli {

int WriteImage(const TBuildRequest& request, TBinImage image) {
  if (request.format != TOutputFormat::ofBin &&
      request.offset + image.size() > formats::kLastAddress + 1) {
    Complain("a imagem, de " + std::to_string(image.size()) + " bytes a partir de " +
             Hex(request.offset, 4) + ", passa do endereço 0xFFFFFFFF; nada foi escrito");
    return ecFaultyInput;
  }
  const TImageFacts facts = request.info ? ImageFacts(image.data(), image.size()) : TImageFacts{};
  const int code = Emit(request.output, request.format, image, request.offset);
  if (code == ecWritten && request.info) {
    std::fputs((request.output + ": " + FactsText(facts) + "\n").c_str(), stderr);
  }
  return code;
}

} // namespace prombin::cli
