// split and merge: a table wider than one chip, spread over two 4-bit parts
// (low and high nibble) or over 2 or 4 byte-wide parts, and their dumps
// put back together.

#include "cli/command_line.h"

#include "cli/sysio.h"
#include "core/binfile.h"
#include "core/hexdigit.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace prombin::cli {

namespace {

// Chips in pairs: split spreads an image over two or four chips, merge puts
// their dumps back together. ways: 2 for nibbles, 2 or 4 for bytes.
struct TSplitRequest {
  TImageInput input;                 // its fill also pads
  bool nibbles = false;              // low and high nibble, else byte k of every ways
  unsigned ways = 2;
  std::optional<std::uint64_t> size; // of each output (the part's), padded with input.fill
  std::string sizeName = "de --size";
  TOutputFormat format = TOutputFormat::ofBin;
  std::vector<std::string> outputs;  // one a chip, in order
};

struct TMergeRequest {
  std::vector<TImageInput> inputs;   // one a chip, in order; fill pads them
  bool nibbles = false;
  std::optional<std::uint64_t> size; // of each input (the part's): read from address 0
  std::string sizeName = "de --size";
  std::string output;                // "-" for standard output
};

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

} // namespace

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

namespace {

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

namespace {

// Pads the image's end to a whole number of ways and checks it fits the
// chips; false after the complaint.
bool Fits(const TSplitRequest& request, TBinImage& image) {
  const unsigned ways = request.ways;
  if (!request.nibbles && image.size() % ways != 0) {
    if (!request.input.fill) {
      Complain("a imagem tem " + Bytes(image.size()) + ", que não é múltiplo de " +
               std::to_string(ways) + "; --fill HH ou --device CHIP completam o fim; nada foi "
               "escrito");
      return false;
    }
    image.resize(image.size() + ways - image.size() % ways, *request.input.fill);
  }
  const std::size_t words = request.nibbles ? image.size() : image.size() / ways;
  if (request.size && words > *request.size) {
    // Each 4-bit chip takes a word of every byte; byte-wide chips share the bytes.
    const std::string room = request.nibbles ? "" : std::to_string(ways) + " × ";
    Complain("a imagem tem " + Bytes(image.size()) + ", mais que os " + room +
             Bytes(*request.size) + " " + request.sizeName + "; nada foi escrito");
    return false;
  }
  return true;
}

// Each chip's share of the image: a nibble of every byte, or every ways-th byte.
std::vector<TBinImage> Spread(const TSplitRequest& request, const TBinImage& image) {
  const unsigned ways = request.ways;
  const std::size_t words = request.nibbles ? image.size() : image.size() / ways;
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
  return chips;
}

int RunSplit(const TSplitRequest& request) {
  TBinImage image;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(request.input, image, start, format)) return ecFaultyInput;
  if (image.empty() && !request.size) {
    Complain(request.input.name + ": " + EmptyImage(format) + "; " +
             NothingWritten(request.outputs.size()));
    return ecFaultyInput;
  }
  if (!Aligned(request, start, image) || !Fits(request, image)) return ecFaultyInput;
  std::vector<TBinImage> chips = Spread(request, image);
  image = TBinImage(); // the chips hold it now
  std::string report;
  for (unsigned k = 0; k < request.ways; ++k) {
    if (request.size) chips[k].resize(*request.size, request.input.fill.value_or(0));
    report += request.outputs[k] + ": " + Socket(request, k) + " (" + Bytes(chips[k].size()) +
              ")\n";
    if (request.format != TOutputFormat::ofBin) chips[k] = Formatted(request.format, chips[k]);
  }
  if (const int code = SaveAll(request.outputs, chips); code != ecWritten) return code;
  // The files are written; a fault here loses only the report.
  return Print(report);
}

// Each chip's dump, padded to the part when its size is given; false after the complaint.
// Without a size a dump of 0 bytes is a failed read, and would merge into nothing.
bool ReadChips(const TMergeRequest& request, std::vector<TBinImage>& chips,
               std::vector<std::uint32_t>& starts) {
  for (std::size_t k = 0; k < request.inputs.size(); ++k) {
    TImageInput input = request.inputs[k];
    if (request.size) input.offset = 0; // a dump of the whole part
    formats::TFormat format{};
    if (!ReadImageInput(input, chips[k], starts[k], format)) return false;
    if (!request.size) {
      if (!chips[k].empty()) continue;
      Complain(input.name + ": " + EmptyImage(format) + "; nada foi escrito");
      return false;
    }
    if (chips[k].size() > *request.size) {
      Complain(input.name + ": tem " + Bytes(chips[k].size()) + ", mais que os " +
               Bytes(*request.size) + " " + request.sizeName + "; nada foi escrito");
      return false;
    }
    chips[k].resize(*request.size, input.fill.value_or(0));
  }
  return true;
}

// The chips of a set are alike: a dump of another size or place is another
// chip's. False after the complaint.
bool Alike(const TMergeRequest& request, const std::vector<TBinImage>& chips,
           const std::vector<std::uint32_t>& starts) {
  for (std::size_t k = 1; k < chips.size(); ++k) {
    const std::string& first = request.inputs[0].name;
    const std::string& other = request.inputs[k].name;
    if (chips[k].size() != chips[0].size()) {
      Complain(first + " tem " + Bytes(chips[0].size()) + " e " + other + " tem " +
               Bytes(chips[k].size()) + "; os chips de um conjunto têm o mesmo tamanho; nada "
               "foi escrito");
      return false;
    }
    if (starts[k] != starts[0]) {
      Complain(first + " começa em " + Hex(starts[0], 4) + " e " + other + " em " +
               Hex(starts[k], 4) + "; os chips de um conjunto começam no mesmo endereço; nada "
               "foi escrito");
      return false;
    }
  }
  return true;
}

// The image the chips hold together: nibbles joined, or bytes interleaved.
TBinImage Merged(const TMergeRequest& request, const std::vector<TBinImage>& chips) {
  const std::size_t ways = chips.size();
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
  return image;
}

int RunMerge(const TMergeRequest& request) {
  if (RefuseTerminal(request.output)) return ecUsage;
  const std::size_t ways = request.inputs.size();
  std::vector<TBinImage> chips(ways);
  std::vector<std::uint32_t> starts(ways);
  if (!ReadChips(request, chips, starts) || !Alike(request, chips, starts)) return ecFaultyInput;
  const TBinImage image = Merged(request, chips);
  if (request.output != "-") return SaveAll({request.output}, {image});
  return PrintBytes(image);
}

// What split and merge share: the chips' kind and part, and --from.
struct TPairOptions {
  TImageTexts texts;
  bool nibbles = false;
  std::string bytes;
  std::string from;

  // ways and the part's size and blank; empty when they make sense.
  std::string Check(unsigned& ways, std::optional<std::uint64_t>& size,
                    std::optional<std::uint8_t>& fill, std::string& sizeName) const {
    if (nibbles && !bytes.empty()) return "--nibbles e --bytes não vão juntos";
    if (!nibbles && bytes.empty()) return "falta --nibbles ou --bytes N";
    if (!bytes.empty() && bytes != "2" && bytes != "4") {
      return "--bytes aceita 2 ou 4, não " + bytes;
    }
    ways = bytes == "4" ? 4 : 2;
    const catalogue::TDevice* device = nullptr;
    if (std::string error = SizeAndFill(texts, true, size, fill, sizeName, device);
        !error.empty()) {
      return error;
    }
    if (device != nullptr && catalogue::IsFourBit(*device) != nibbles) {
      const std::string part(device->part);
      return nibbles ? "o " + part + " tem 8 bits; --nibbles é para peças de 4 bits"
                     : "o " + part + " tem 4 bits; --bytes é para peças de 8 bits (um byte "
                                     "em duas peças de 4 bits: --nibbles)";
    }
    return "";
  }
};

void AddPairOptions(CLI::App* command, TPairOptions& options) {
  command->add_flag("--nibbles", options.nibbles,
                    "Dois chips de 4 bits: o nibble baixo de cada byte e o alto");
  command->add_option("--bytes", options.bytes,
                      "N chips de 8 bits, 2 ou 4: o chip k tem os bytes k, k+N, k+2N...")
      ->type_name("N");
  AddSizeOptions(command, options.texts, "A peça de cada chip (veja devices): dá --size e --fill");
  command->get_option("--size")->description(
      "O tamanho de cada chip em bytes (K e M valem: 32K); prevalece sobre --device");
  AddFrom(command, options.from);
}

struct TSplitCommand {
  TPairOptions pair;
  std::string format = "bin";
  std::vector<std::string> outputs;
  TSplitRequest request;

  int Run() {
    std::string error = FormatFrom(pair.from, request.input.from);
    if (error.empty()) error = Check();
    return error.empty() ? RunSplit(request) : UsageFailure(error);
  }

  std::string Check() {
    std::string error =
        pair.Check(request.ways, request.size, request.input.fill, request.sizeName);
    if (error.empty()) error = OutputFormatFrom(format, request.format);
    if (!error.empty()) return error;
    request.nibbles = pair.nibbles;
    for (const std::string& name : outputs) {
      if (name.empty()) return "o nome do arquivo de saída está vazio";
      if (name == "-") return "split grava um arquivo por chip; -o - (a saída padrão) não serve";
    }
    if (outputs.size() == 1) {
      request.outputs = PairNames(outputs[0], request.nibbles, request.ways);
    } else if (outputs.size() == request.ways) {
      request.outputs = outputs;
    } else {
      return request.nibbles
                 ? std::string("--nibbles grava 2 arquivos: -o BAIXO -o ALTO, ou um só -o NOME "
                               "(NOME.lo e NOME.hi)")
                 : "--bytes " + pair.bytes + " grava " + pair.bytes + " arquivos: -o uma vez por "
                   "chip, ou um só -o NOME (NOME.0 a NOME." + std::to_string(request.ways - 1) + ")";
    }
    for (auto name = request.outputs.begin(); name != request.outputs.end(); ++name) {
      if (std::find(request.outputs.begin(), name, *name) != name) {
        return "-o dá duas vezes o mesmo nome: " + *name;
      }
    }
    return "";
  }
};

struct TMergeCommand {
  TPairOptions pair;
  std::vector<std::string> inputs;
  TMergeRequest request;

  int Run() {
    std::optional<formats::TFormat> from;
    std::string error = FormatFrom(pair.from, from);
    if (error.empty()) error = Check(from);
    return error.empty() ? RunMerge(request) : UsageFailure(error);
  }

  std::string Check(std::optional<formats::TFormat> from) {
    unsigned ways = 2;
    std::optional<std::uint8_t> fill;
    std::string error = pair.Check(ways, request.size, fill, request.sizeName);
    if (!error.empty()) return error;
    request.nibbles = pair.nibbles;
    if (inputs.size() != ways) {
      return pair.nibbles ? std::string("--nibbles junta 2 arquivos: o lido do chip baixo, depois "
                                        "o do alto")
                          : "--bytes " + pair.bytes + " junta " + pair.bytes +
                                " arquivos, o lido do chip 0 primeiro";
    }
    if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
      return "só uma entrada pode vir da entrada padrão";
    }
    if (request.output.empty()) return "o nome do arquivo de saída está vazio";
    for (const std::string& name : inputs) request.inputs.push_back({name, from, fill, {}});
    return "";
  }
};

} // namespace

void AddSplitCommand(TCommandSet& commands) {
  auto options = std::make_shared<TSplitCommand>();
  CLI::App* split = commands.Add(
      "split", "Divide uma imagem entre chips: nibble baixo e alto, ou bytes par e ímpar",
      [options] { return options->Run(); });
  split->add_option("ENTRADA", options->request.input.name,
                    "A imagem a dividir; - lê a entrada padrão")
      ->type_name("")
      ->required();
  AddPairOptions(split, options->pair);
  split->add_option("-f,--format", options->format, "Formato das saídas (padrão: bin)")
      ->type_name("bin|ihex|srec");
  split->add_option("-o,--output", options->outputs,
                    "Um arquivo por chip, em ordem, ou um só NOME (veja abaixo); nunca substitui "
                    "um existente")
      ->type_name("ARQUIVO")
      ->allow_extra_args(false)
      ->required();
  split->footer(
      "Os dois casos comuns:\n"
      "  prombin-cli split tabela.bin --nibbles --device 82S129 -o tabela.bin\n"
      "    tabela.lo.bin vai no soquete do chip baixo (bits 0–3 de cada byte),\n"
      "    tabela.hi.bin no do chip alto (bits 4–7).\n"
      "  prombin-cli split prog.bin --bytes 2 --device 27C256 -o prog.bin\n"
      "    prog.0.bin vai no soquete do chip par (bytes 0, 2, 4...), prog.1.bin no do\n"
      "    chip ímpar (bytes 1, 3, 5...).\n"
      "Com --nibbles cada saída tem uma palavra por byte, nos 4 bits de baixo (os de cima 0):\n"
      "-o BAIXO -o ALTO, nesta ordem, ou um só -o NOME: NOME.lo e NOME.hi antes da extensão.\n"
      "Com --bytes N a saída k tem os bytes k, k+N, k+2N... (como srec_cat -split N k):\n"
      "-o uma vez por chip, o chip 0 primeiro, ou um só -o NOME: NOME.0 a NOME.3. Uma imagem de\n"
      "tamanho que não é múltiplo de N é completada com --fill ou o byte vazio de --device.\n"
      "--device (ou --size N --fill HH) é o chip de cada saída: cada uma é completada até\n"
      "o tamanho dele com o byte vazio; uma imagem maior que os chips é recusada. Os\n"
      "endereços de um HEX de saída começam em 0, os do chip.\n"
      "Todas as saídas ou nenhuma: se uma não pode ser gravada (já existe, a pasta não\n"
      "existe), nenhuma fica. Depois, lista que arquivo vai em que soquete.\n" +
      std::string(kInputFormats) + "\n" + kExitCodes);
}

void AddMergeCommand(TCommandSet& commands) {
  auto options = std::make_shared<TMergeCommand>();
  CLI::App* merge =
      commands.Add("merge", "Junta o lido de chips divididos por split numa imagem só",
                   [options] { return options->Run(); });
  merge->add_option("ENTRADA", options->inputs,
                    "O lido de cada chip, em ordem: baixo e alto, ou o chip 0 primeiro")
      ->type_name("")
      ->required();
  AddPairOptions(merge, options->pair);
  merge->add_option("-o,--output", options->request.output,
                    "O arquivo a criar (nunca substitui um existente); - para a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  merge->footer(
      "Os dois casos comuns:\n"
      "  prombin-cli merge --nibbles --device 82S129 -o tabela.bin baixo.bin alto.bin\n"
      "    baixo.bin: o lido do chip baixo (bits 0–3), alto.bin: o do chip alto (bits 4–7).\n"
      "  prombin-cli merge --bytes 2 -o prog.bin par.bin impar.bin\n"
      "    par.bin: o lido do chip par (bytes 0, 2, 4...), impar.bin: o do ímpar.\n"
      "Com --nibbles só contam os 4 bits de baixo de cada byte lido (um programador pode\n"
      "ler a metade que falta como F). Com --bytes N os arquivos se intercalam, o chip 0\n"
      "primeiro (como srec_cat -unsplit). Entradas de tamanhos diferentes são recusadas.\n"
      "Com --device (ou --size N --fill HH) cada entrada é o chip inteiro desde o\n"
      "endereço 0: lacunas e o que falta até o tamanho dele são o byte vazio.\n" +
      std::string(kInputFormats) + "\n" + kExitCodes);
}

} // namespace prombin::cli
