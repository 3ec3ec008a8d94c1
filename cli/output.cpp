// Where the commands' results go: a new file (never over an existing one) or
// standard output, and complaints on standard error.

#include "cli/commands.h"

#include "cli/sysio.h"
#include "core/binfile.h"
#include "core/hexdigit.h"
#include "facts/imagefacts.h"
#include "formats/formats.h"

#include <cstdio>

namespace prombin::cli {

namespace {

int NotWrittenToStdout(int error) {
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return ecNotWritten;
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

} // namespace

void Complain(const std::string& message) {
  std::fputs(("prombin-cli: " + message + "\n").c_str(), stderr);
}

void ComplainAt(const std::string& file, std::size_t line, std::size_t column,
                const std::string& message) {
  if (line == 0) {
    Complain(file + ": " + message);
    return;
  }
  std::string text = file + ":" + std::to_string(line);
  if (column != 0) text += ":" + std::to_string(column);
  std::fputs((text + ": " + message + "\n").c_str(), stderr);
}

bool RefuseTerminal(const std::string& output) {
  if (output != "-" || !StandardOutputIsTerminal()) return false;
  Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
           "ou use -o ARQUIVO");
  return true;
}

int Print(std::string_view text) {
  const int error = WriteStandardOutput(text.data(), text.size());
  return error == 0 ? ecWritten : NotWrittenToStdout(error);
}

int PrintBytes(std::span<const std::uint8_t> bytes) {
  const int error = WriteStandardOutput(bytes.data(), bytes.size());
  return error == 0 ? ecWritten : NotWrittenToStdout(error);
}

// The one way out for what build and convert make: a new file through core's
// writer, or standard output. A HEX or S-record text, some 2.8 times the
// image, is made and written a piece at a time, so it never needs room of
// its own: an 8 MiB .BIN to HEX held 35 MiB at its peak with the whole text.
int Emit(const std::string& output, TOutputFormat format, const TBinImage& image,
         std::uint32_t offset) {
  if (format == TOutputFormat::ofBin) {
    if (output != "-") return Saved(output, SaveBinImage(output, image));
    return PrintBytes(image);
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
