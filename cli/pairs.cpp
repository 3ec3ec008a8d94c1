// split and merge: a table wider than one chip, spread over two 4-bit parts
// (low and high nibble) or over 2 or 4 byte-wide parts, and their dumps
// put back together.

#include "cli/commands.h"

#include "cli/sysio.h"
#include "core/binfile.h"
#include "core/hexdigit.h"
#include "formats/formats.h"

#include <cerrno>
#include <string>
#include <vector>

namespace prombin::cli {

namespace {

// Temporary names tried beside each output before giving up.
constexpr int kTemporaryTries = 100;

std::string Bytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

std::string CannotWrite(const std::string& name) {
  return name + ": não foi possível gravar o arquivo; verifique se a pasta existe e as "
                "permissões de escrita";
}

std::string Exists(const std::string& name) {
  return name + ": este arquivo já existe; escolha outro nome (ele não foi alterado)";
}

std::string NothingWritten(std::size_t outputs) {
  return outputs == 1 ? "nada foi escrito"
                      : "nenhum dos " + std::to_string(outputs) + " arquivos foi escrito";
}

void RemoveAll(const std::vector<std::string>& names, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) RemoveFile(names[i]);
}

// Every file or none: a board needs the whole set, and one chip burnt from a
// stale file is worse than no file. Each image goes to a new temporary file
// beside its name, written as build writes; only when all are written are they
// given their names, never over anything, and what was placed is taken back
// when one cannot be.
int SaveAll(const std::vector<std::string>& names, const std::vector<TBinImage>& images) {
  bool taken = false;
  for (const std::string& name : names) {
    switch (PathKind(name)) {
    case TPathKind::pkNothing:
      break;
    case TPathKind::pkOther:
      Complain(Exists(name));
      taken = true;
      break;
    case TPathKind::pkFolder:
      Complain(CannotWrite(name) + " (é uma pasta); " + NothingWritten(names.size()));
      return ecNotWritten;
    }
  }
  if (taken) {
    Complain(NothingWritten(names.size()));
    return ecOutputExists;
  }

  std::vector<std::string> temporary;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TSaveOutcome outcome = TSaveOutcome::soExists;
    for (int n = 0; n < kTemporaryTries && outcome == TSaveOutcome::soExists; ++n) {
      temporary.push_back(names[i] + ".prombin-" + std::to_string(n));
      outcome = SaveBinImage(temporary.back(), images[i]);
      if (outcome != TSaveOutcome::soSaved) temporary.pop_back();
    }
    if (outcome != TSaveOutcome::soSaved) {
      RemoveAll(temporary, 0, temporary.size());
      Complain(CannotWrite(names[i]) + "; " + NothingWritten(names.size()));
      return ecNotWritten;
    }
  }

  for (std::size_t i = 0; i < names.size(); ++i) {
    const int error = PlaceNewFile(temporary[i], names[i]);
    if (error == 0) continue;
    RemoveAll(names, 0, i);
    RemoveAll(temporary, i, temporary.size());
    if (error == EEXIST) {
      Complain(Exists(names[i]) + "; " + NothingWritten(names.size()));
      return ecOutputExists;
    }
    Complain(CannotWrite(names[i]) + " (" + ErrorText(error) + "); " +
             NothingWritten(names.size()));
    return ecNotWritten;
  }
  return ecWritten;
}

TBinImage Formatted(TOutputFormat format, const TBinImage& image) {
  // Each chip's file starts at its own address 0.
  switch (format) {
  case TOutputFormat::ofIntelHex:
    return formats::IntelHex(image, 0, &PreferLargePages);
  case TOutputFormat::ofSRecord:
    return formats::SRecords(image, 0, &PreferLargePages);
  case TOutputFormat::ofBin:
    break;
  }
  return image;
}

// Which socket each file is for, the words of the help.
std::string Socket(const TSplitRequest& request, unsigned k) {
  if (request.nibbles) {
    return k == 0 ? "chip baixo: bits 0–3 de cada byte" : "chip alto: bits 4–7 de cada byte";
  }
  if (request.ways == 2) {
    return k == 0 ? "chip par: bytes 0, 2, 4, ..." : "chip ímpar: bytes 1, 3, 5, ...";
  }
  return "chip " + std::to_string(k) + ": bytes " + std::to_string(k) + ", " +
         std::to_string(k + 4) + ", " + std::to_string(k + 8) + ", ...";
}

// The image from an address that is a multiple of ways, so each byte goes to
// the chip its address gives (a HEX file may start anywhere).
bool Aligned(const TSplitRequest& request, std::uint32_t start, TBinImage& image) {
  const std::uint32_t before = request.nibbles ? 0 : start % request.ways;
  if (before == 0) return true;
  if (!request.input.fill) {
    Complain(request.input.name + ": os dados começam em " + Hex(start, 4) +
             ", endereço que não é múltiplo de " + std::to_string(request.ways) + "; --fill HH "
             "ou --device CHIP completam desde " + Hex(start - before, 4));
    return false;
  }
  image.insert(image.begin(), before, *request.input.fill);
  return true;
}

} // namespace

std::vector<std::string> PairNames(const std::string& name, bool nibbles, unsigned ways) {
  std::size_t base = name.size();
  while (base > 0 && !IsSeparator(name[base - 1])) --base;
  const std::size_t dot = name.rfind('.');
  // A dot that starts the file's name (.profile) begins no extension.
  const std::size_t at = dot != std::string::npos && dot > base ? dot : name.size();
  std::vector<std::string> names;
  for (unsigned k = 0; k < ways; ++k) {
    const std::string suffix = nibbles ? (k == 0 ? ".lo" : ".hi") : "." + std::to_string(k);
    names.push_back(name.substr(0, at) + suffix + name.substr(at));
  }
  return names;
}

int RunSplit(const TSplitRequest& request) {
  TBinImage image;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(request.input, image, start, format)) return ecFaultyInput;
  if (!Aligned(request, start, image)) return ecFaultyInput;
  const unsigned ways = request.ways;
  if (!request.nibbles && image.size() % ways != 0) {
    if (!request.input.fill) {
      Complain("a imagem tem " + Bytes(image.size()) + ", que não é múltiplo de " +
               std::to_string(ways) + "; --fill HH ou --device CHIP completam o fim; nada foi "
               "escrito");
      return ecFaultyInput;
    }
    image.resize(image.size() + ways - image.size() % ways, *request.input.fill);
  }
  const std::size_t words = request.nibbles ? image.size() : image.size() / ways;
  if (request.size && words > *request.size) {
    // Each 4-bit chip takes a word of every byte; byte-wide chips share the bytes.
    const std::string room = request.nibbles ? "" : std::to_string(ways) + " × ";
    Complain("a imagem tem " + Bytes(image.size()) + ", mais que os " + room +
             Bytes(*request.size) + " " + request.sizeName + "; nada foi escrito");
    return ecFaultyInput;
  }

  std::vector<TBinImage> chips(ways, TBinImage(words));
  const std::uint8_t* in = image.data();
  if (request.nibbles) {
    std::uint8_t* low = chips[0].data();
    std::uint8_t* high = chips[1].data();
    for (std::size_t i = 0; i < words; ++i) {
      low[i] = in[i] & 0x0F;
      high[i] = static_cast<std::uint8_t>(in[i] >> 4);
    }
  } else {
    for (unsigned k = 0; k < ways; ++k) {
      std::uint8_t* out = chips[k].data();
      for (std::size_t i = 0; i < words; ++i) out[i] = in[i * ways + k];
    }
  }
  image = TBinImage(); // the chips hold it now
  std::string report;
  for (unsigned k = 0; k < ways; ++k) {
    if (request.size) chips[k].resize(*request.size, request.input.fill.value_or(0));
    report += request.outputs[k] + ": " + Socket(request, k) + " (" + Bytes(chips[k].size()) +
              ")\n";
    if (request.format != TOutputFormat::ofBin) chips[k] = Formatted(request.format, chips[k]);
  }
  if (const int code = SaveAll(request.outputs, chips); code != ecWritten) return code;
  const int error = WriteStandardOutput(report.data(), report.size());
  if (error != 0) {
    // The files are written; only the report was lost.
    Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
    return ecNotWritten;
  }
  return ecWritten;
}

int RunMerge(const TMergeRequest& request) {
  if (request.output == "-" && StandardOutputIsTerminal()) {
    Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
             "ou use -o ARQUIVO");
    return ecUsage;
  }
  const std::size_t ways = request.inputs.size();
  std::vector<TBinImage> chips(ways);
  std::vector<std::uint32_t> starts(ways);
  for (std::size_t k = 0; k < ways; ++k) {
    TImageInput input = request.inputs[k];
    if (request.size) input.offset = 0; // a dump of the whole part
    formats::TFormat format{};
    if (!ReadImageInput(input, chips[k], starts[k], format)) return ecFaultyInput;
    if (!request.size) continue;
    if (chips[k].size() > *request.size) {
      Complain(input.name + ": tem " + Bytes(chips[k].size()) + ", mais que os " +
               Bytes(*request.size) + " " + request.sizeName + "; nada foi escrito");
      return ecFaultyInput;
    }
    chips[k].resize(*request.size, input.fill.value_or(0));
  }
  // The chips of a set are alike: a dump of another size or place is another chip's.
  for (std::size_t k = 1; k < ways; ++k) {
    const std::string& first = request.inputs[0].name;
    const std::string& other = request.inputs[k].name;
    if (chips[k].size() != chips[0].size()) {
      Complain(first + " tem " + Bytes(chips[0].size()) + " e " + other + " tem " +
               Bytes(chips[k].size()) + "; os chips de um conjunto têm o mesmo tamanho; nada "
               "foi escrito");
      return ecFaultyInput;
    }
    if (starts[k] != starts[0]) {
      Complain(first + " começa em " + Hex(starts[0], 4) + " e " + other + " em " +
               Hex(starts[k], 4) + "; os chips de um conjunto começam no mesmo endereço; nada "
               "foi escrito");
      return ecFaultyInput;
    }
  }

  const std::size_t words = chips[0].size();
  TBinImage image(request.nibbles ? words : words * ways);
  std::uint8_t* out = image.data();
  if (request.nibbles) {
    // A programmer may read a 4-bit part's missing half as F: only the low half counts.
    const std::uint8_t* low = chips[0].data();
    const std::uint8_t* high = chips[1].data();
    for (std::size_t i = 0; i < words; ++i) {
      out[i] = static_cast<std::uint8_t>((low[i] & 0x0F) | (high[i] & 0x0F) << 4);
    }
  } else {
    for (std::size_t k = 0; k < ways; ++k) {
      const std::uint8_t* in = chips[k].data();
      for (std::size_t i = 0; i < words; ++i) out[i * ways + k] = in[i];
    }
  }
  if (request.output != "-") return SaveAll({request.output}, {image});
  const int error = WriteStandardOutput(image.data(), image.size());
  if (error == 0) return ecWritten;
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return ecNotWritten;
}

} // namespace prombin::cli
