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

int SaveFile(const std::string& path, const TBinImage& bytes) {
  switch (SaveBinImage(path, bytes)) {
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

// The one way out for what build makes: a new file through core's writer, or standard output.
int Emit(const std::string& output, const TBinImage& bytes) {
  if (output != "-") return SaveFile(output, bytes);
  const int error = WriteStandardOutput(bytes.data(), bytes.size());
  return error == 0 ? ecWritten : NotWrittenToStdout(error);
}

TBinImage Tight(const TBinImage& image) {
  TBinImage tight;
  tight.reserve(image.size());
  PreferLargePages(tight.data(), tight.capacity());
  tight.assign(image.begin(), image.end());
  return tight;
}

TBinImage Formatted(const TBuildRequest& request, TBinImage image) {
  // The image was read into its input's room; the text beside it is large.
  if (request.format != TOutputFormat::ofBin) image = Tight(image);
  switch (request.format) {
  case TOutputFormat::ofIntelHex:
    return formats::IntelHex(image, request.offset, &PreferLargePages);
  case TOutputFormat::ofSRecord:
    return formats::SRecords(image, request.offset, &PreferLargePages);
  case TOutputFormat::ofBin:
    break;
  }
  return image;
}

std::string HexBytes(const std::uint8_t* data, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 0xF];
  }
  return text;
}

// The differing items of the part both have, the first ones in full; returns how many differ.
std::size_t ListDifferences(const TBinImage& expected, const std::uint8_t* read,
                            std::size_t common, std::size_t perItem, std::string& report) {
  std::size_t differing = 0;
  for (std::size_t at = 0; at < common; at += perItem) {
    const std::size_t count = std::min(perItem, common - at);
    if (std::memcmp(expected.data() + at, read + at, count) == 0) continue;
    if (++differing > kShownDifferences) continue;
    report += "item " + std::to_string(at / perItem + 1) + " (bytes " + Hex(at, 4) + "–" +
              Hex(at + count - 1, 4) + "): esperado " + HexBytes(expected.data() + at, count) +
              ", lido " + HexBytes(read + at, count) + "\n";
  }
  return differing;
}

std::string Items(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " item diferente" : " itens diferentes");
}

int Compare(const TBinImage& expected, const TBinImage& read, std::size_t perItem,
            const std::string& name) {
  const std::uint8_t* readBytes = read.data();
  const std::size_t common = std::min(expected.size(), read.size());
  std::string report;
  const std::size_t differing = ListDifferences(expected, readBytes, common, perItem, report);
  if (differing > kShownDifferences) report += "e mais " + Items(differing - kShownDifferences) + "\n";
  const bool sameSize = expected.size() == read.size();
  if (!sameSize) {
    report += "tamanho diferente: esperados " + std::to_string(expected.size()) +
              " bytes, lidos " + std::to_string(read.size()) + "\n";
  }
  if (differing == 0 && sameSize) {
    report += name + ": igual à imagem (" + std::to_string(read.size()) + " bytes)\n";
  } else {
    const std::string items = differing != 0 ? Items(differing) : "";
    const std::string size = sameSize ? "" : "tamanho diferente";
    report += name + ": difere da imagem (" + items + (items.empty() || size.empty() ? "" : ", ") +
              size + ")\n";
  }
  const int printed = Print(report);
  if (printed != ecWritten) return printed;
  return differing == 0 && sameSize ? ecWritten : ecDiffers;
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
  if (request.format != TOutputFormat::ofBin &&
      request.offset + image.size() > formats::kLastAddress + 1) {
    Complain("a imagem, de " + std::to_string(image.size()) + " bytes a partir de " +
             Hex(request.offset, 4) + ", passa do endereço 0xFFFFFFFF; nada foi escrito");
    return ecFaultyInput;
  }
  const TImageFacts facts = request.info ? ImageFacts(image.data(), image.size()) : TImageFacts{};
  const int code = Emit(request.output, Formatted(request, std::move(image)));
  if (code == ecWritten && request.info) {
    std::fputs((request.output + ": " + FactsText(facts) + "\n").c_str(), stderr);
  }
  return code;
}

int RunVerify(const TImageRequest& request, const std::string& readBack) {
  TBinImage expected;
  if (const int code = MakeImage(request, expected); code != ecWritten) return code;
  TBinImage read;
  if (!ReadInput(readBack, read)) return ecFaultyInput;
  return Compare(expected, read, ItemBytes(request.target), readBack);
}

int RunDump(TTargetDevice target, const std::string& file) {
  TBinImage bytes;
  if (!ReadInput(file, bytes)) return ecFaultyInput;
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

int RunInfo(const std::vector<std::string>& files) {
  const std::vector<std::string> names = files.empty() ? std::vector<std::string>{"-"} : files;
  int code = ecWritten;
  TBinImage bytes;
  for (const std::string& name : names) {
    if (!ReadInput(name, bytes)) {
      code = ecFaultyInput; // the others are still shown
      continue;
    }
    if (Print(name + ": " + FactsText(ImageFacts(bytes.data(), bytes.size())) + "\n") !=
        ecWritten) {
      return ecNotWritten;
    }
  }
  return code;
}

} // namespace prombin::cli
