// logic: an image from a description or a PLA; equations: the minimal equations
// of an image, a description or a PLA, free where words are don't-cares.

#include "cli/command_line.h"
#include "cli/fusemap_commands.h"

#include "cli/parts.h"
#include "cli/sysio.h"
#include "core/hexdigit.h"
#include "facts/imagefacts.h"
#include "logic/logic.h"
#include "logic/microcode.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>

namespace prombin::cli {

namespace {

constexpr const char* kLogicRules =
    "A descrição dá cada bit de dados como expressão das linhas de endereço:\n"
    "  CHIP 74S472                      ; opcional: a peça, como --device a aceita\n"
    "  ADDRESS A0 A1 A2 A3 A4 A5 A6 A7 A8\n"
    "  DATA nCS0 nCS1 RD WR D4 D5 D6 D7\n"
    "  FIELD port = [A7..A0]\n"
    "  /nCS0 = A7 * A6 * /A5 +          ; / antes do nome: quando a saída é 0\n"
    "          A8 * /A7\n"
    "  RD = port:F7 + port:[10..1F]     ; valor, intervalo; port:FX, X não importa\n"
    "Operadores, do mais forte ao mais fraco: NÃO / ou !, E * ou &, OU + # ou |,\n"
    "OU exclusivo $ ^ ou :+:; parênteses, 0 e 1. Comentários: ; até o fim da linha e\n"
    "/* ... */. Uma linha continua na seguinte se termina num operador ou '=', se a\n"
    "seguinte começa com * & + # | $ ^ ou :+:, ou enquanto um parêntese está aberto.\n"
    "Num fonte CUPL (com Name ...; ou PIN n = ...;) o ; termina cada comando, que pode\n"
    "ocupar várias linhas; fontes de GALasm e PALASM também são lidos (veja o README).\n"
    "Sem ADDRESS e DATA os nomes são A0... e D0... da peça; sem peça, a PROM tem\n"
    "2^(nomes de ADDRESS) bytes de 8 bits. Até 20 linhas de endereço (1 MiB).\n"
    "--names ARQ toma ADDRESS, DATA e FIELD de ARQ no lugar dos do texto: um fonte de\n"
    "GAL com dez saídas vai para duas PROMs com dois arquivos de nomes.\n"
    "Bits sem equação recebem o valor vazio da peça, ou o de --fill quando a peça não o\n"
    "conhece. Numa peça de 4 bits cada palavra fica na metade baixa do byte.\n"
    "Um PLA do espresso (.i .o .ilb .ob .p .type f|fd|fr|fdr .e) é reconhecido pelo\n"
    "conteúdo: a primeira coluna é a linha de endereço mais alta, a primeira saída o bit\n"
    "mais alto; pontos don't-care recebem o valor vazio.\n"
    "Um bloco MICROCODE { ... } dá as ROMs de controle de uma CPU microprogramada:\n"
    "  SIGNALS HLT /MI /RI ALU[3]=7 ...   ; os sinais, o bit mais alto primeiro\n"
    "  OPCODE op   STEP step   FLAGS C Z   SLICE BYTE   ; as linhas de endereço\n"
    "  FETCH CO MI, RO II CE               ; os passos de todo opcode\n"
    "  JC 7: IF C THEN IO J ELSE CE        ; nome, opcode e passos depois da busca\n"
    "  UNUSED STEPS SR   UNUSED OPCODES HLT\n"
    "  MOV 01 RA[2] RB[2]: SRC=RA DST=RB   ; um opcode em bits, com variáveis; 10..1F, 'b'1000XXXX\n"
    "  ALU[3] = {PASS, ADD, SUB}           ; nomes dos valores: ALU=ADD\n"
    "UNUSED OPCODES AS NOP, UNUSED STEPS ERASED, SLICE /BYTE, SEQUENCER com rótulos e MAP,\n"
    "--word le|be e --concat: veja docs/microcode.md.\n"
    "Uma palavra mais larga que o chip vai para vários: -o NOME grava NOME.0, NOME.1...\n"
    "(todos ou nenhum); com SLICE todos os chips gravam a mesma imagem. --listing\n"
    "escreve em -o, em vez das imagens, cada opcode, passo e flags com seus sinais.\n"
    "Erros: ARQUIVO:LINHA:COLUNA: motivo, e nada é escrito. Linhas de até 4096 caracteres.\n"
    "Com -f ihex sai Intel HEX, com -f srec Motorola S-record (registros de 16 bytes,\n"
    "linhas com CR LF), a partir do endereço de --offset. Com -o - a saída vai para a\n"
    "saída padrão, que não pode ser um terminal.\n";

constexpr const char* kEquationsRules =
    "Escreve na saída padrão uma descrição que logic transforma de volta na mesma\n"
    "imagem: CHIP (com --device), ADDRESS, DATA e uma equação por bit de dados, com\n"
    "o menor número de termos (depois de literais) que o prombin-cli encontra, na\n"
    "polaridade com menos termos: /NOME = ... quando o lado 0 é menor. Cada equação\n"
    "termina com ; mínimo (provado) ou ; heurístico (com --style cupl, /* mínimo */ ou\n"
    "/* heurístico */, pois no CUPL o ; termina a equação).\n"
    "O tamanho da imagem é uma potência de 2 até 1 MiB, ou o da peça de --device.\n"
    "Uma entrada .pld, .eqn ou .pla (ou com --from logic) é lida como logic a lê: as\n"
    "palavras que a descrição deixa em aberto (os don't-cares de um PLA .type fd) podem\n"
    "valer qualquer coisa, e um bit que ela não dá fica sem equação (recebe o valor vazio).\n"
    "--dont-care 0x100-0x1FF,0x300 deixa esses endereços em aberto em todos os bits.\n"
    "Fora deles, logic do que sai dá a mesma palavra.\n"
    "-f pla escreve as coberturas dos 1s de cada bit num PLA (.type f) com .ilb e .ob.\n";

struct TLogicRequest {
  std::string input;                           // a description or a PLA; "-" for standard input
  std::string names;                           // --names: a description naming the lines; may be empty
  const catalogue::TDevice* device = nullptr;  // --device; wins over the text's CHIP line
  std::optional<std::uint8_t> fill;            // --fill: the blank byte
  TBuildRequest build;                         // format, offset, output and --info, as build's
  bool listing = false;                        // a microcode's listing to output, no image
  std::string word;                            // --word le|be: a microcode's whole words in one file
  bool concat = false;                         // --concat: a microcode's chips in one file
};

using TRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>; // first, last

struct TEquationsRequest {
  TImageInput input;
  bool logicText = false; // the input is a description or a PLA, read as logic reads it
  TRanges dontCare;       // --dont-care: addresses open in every bit
  const catalogue::TDevice* device = nullptr;
  std::string names; // a description whose ADDRESS, DATA and FIELD lines name the lines; may be empty
  bool pla = false;  // -f pla
  bool cupl = false; // --style cupl
};

// Faults listed of a description, as build lists faulty lines.
constexpr std::size_t kShownFaults = 20;

std::string Faults(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " falha" : " falhas");
}

void ComplainAt(const std::string& file, const logic::TFault& fault) {
  cli::ComplainAt(fault.file.empty() ? file : fault.file, fault.line, fault.column, fault.message);
}

// The shape of --device's part; false after the complaint when it has none.
bool DeviceShape(const catalogue::TDevice* part, std::optional<logic::TChipShape>& device) {
  if (part == nullptr) return true;
  device = PartShape(*part);
  if (!device) {
    Complain("o " + std::string(part->part) + " não tem um número de palavras que seja potência de 2");
  }
  return device.has_value();
}

// The ADDRESS, DATA and FIELD names of a side file; false after the complaint.
bool ReadSideNames(const std::string& file, logic::TNames& names) {
  std::string text;
  if (!ReadTextInput(file, text)) return false;
  logic::TNamesResult read = logic::ReadNames(text);
  if (!read.ok) {
    ComplainAt(file, read.fault);
    return false;
  }
  names = std::move(read.names);
  return true;
}

// A description or a PLA read as logic reads it (with a side file's names
// when given), its notes said (they are no faults); on faults they are listed
// and the exit code is returned instead. plaNamedLater: a PLA is read without
// the names (its caller names its lines by place) rather than refused.
int ReadLogicInput(const std::string& input, const std::optional<logic::TChipShape>& device,
                   const logic::TNames* names, logic::TReadResult& read, bool plaNamedLater = false) {
  std::string text;
  if (!ReadTextInput(input, text)) return ecFaultyInput;
  if (plaNamedLater && logic::LooksLikePla(text)) names = nullptr;
  // A PLA names its columns itself (.ilb, .ob), in the order that makes them lines.
  if (names != nullptr && logic::LooksLikePla(text)) {
    Complain(input + ": um PLA dá os nomes das linhas em .ilb e .ob; --names vale para "
             "descrições e fontes");
    return ecUsage;
  }
  const logic::TIncludes includes = IncludesOf(input);
  read = names != nullptr ? logic::ReadDescription(text, device, &LookUpPart, names, &includes)
                          : logic::ReadLogic(text, device, &LookUpPart, &includes);
  for (const logic::TFault& note : read.notes) {
    ComplainAt(input, {note.line, note.column, "nota: " + note.message});
  }
  if (read.ok) return ecWritten;
  for (std::size_t i = 0; i < read.faults.size() && i < kShownFaults; ++i) {
    ComplainAt(input, read.faults[i]);
  }
  if (read.faultCount > kShownFaults) {
    Complain("e mais " + Faults(read.faultCount - kShownFaults));
  }
  if (read.faultCount > 1) Complain(Faults(read.faultCount) + "; nada foi escrito");
  return read.unknownPart ? ecUsage : ecFaultyInput;
}

std::string Bytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The word's bits no signal drives, SLICE values past the last slice and
// ERASED words, when the blank is unknown.
int OpenBits(const logic::TMicrocode& micro, const logic::TMicroImages& images) {
  const std::vector<int>& bits = images.openBits;
  std::string list;
  for (std::size_t i = 0; i < bits.size();) {
    std::size_t j = i;
    while (j + 1 < bits.size() && bits[j + 1] == bits[j] + 1) ++j;
    list += (list.empty() ? "" : ", ") + std::to_string(bits[i]) +
            (j > i ? "–" + std::to_string(bits[j]) : "");
    i = j + 1;
  }
  const std::string what =
      !list.empty() ? std::string(bits.size() == 1 ? "o bit " : "os bits ") + list +
                          " da palavra de controle não " + (bits.size() == 1 ? "tem" : "têm") +
                          " sinal"
      : images.openWords ? std::string("as palavras ERASED ficam apagadas")
                         : std::string("os valores de SLICE além da última fatia não têm sinais");
  const std::string& part = micro.shape.part;
  Complain(what + " e o valor vazio " + (part.empty() ? "da PROM" : "do " + part) +
           " não é conhecido; dê --fill HH com o byte de um chip vazio: o valor errado queima "
           "fusíveis que não voltam atrás, por isso o prombin-cli nunca adivinha");
  return ecUsage;
}

// A file to write and what it holds.
struct TChipFile {
  TBinImage image;
  std::string holds; // "chip 0: bits 0–7 da palavra"
};

std::string Bits(std::size_t from, std::size_t count, const char* of) {
  return "bits " + std::to_string(from) + "–" + std::to_string(from + count - 1) + " " + of;
}

// NAME with ".map" (".map.0", ...) before its extension.
std::vector<std::string> MapNames(const std::string& name, std::size_t count) {
  const std::vector<std::string> one = PairNames(name, false, 1);
  // PairNames put ".0" before the extension: ".map" goes there instead.
  const std::size_t at = one[0].rfind(".0");
  std::vector<std::string> names;
  for (std::size_t k = 0; k < count; ++k) {
    names.push_back(one[0].substr(0, at) + ".map" + (count > 1 ? "." + std::to_string(k) : "") +
                    one[0].substr(at + 2));
  }
  return names;
}

// The chips of a microcode wider than one, its mapping PROMs, or both in one
// file: written all or none, then which bits each holds.
int WriteChips(const TBuildRequest& build, std::vector<TChipFile> chips,
               std::vector<TChipFile> maps, bool concat) {
  std::vector<std::string> names;
  if (concat) {
    TChipFile all;
    std::string report;
    for (std::vector<TChipFile>* part : {&chips, &maps}) {
      for (TChipFile& chip : *part) {
        report += "\n  " + Hex(all.image.size(), 4) + ": " + chip.holds;
        all.image.insert(all.image.end(), chip.image.begin(), chip.image.end());
      }
    }
    all.holds = "os chips em seguida (" + Bytes(all.image.size()) + "):" + report;
    chips = {std::move(all)};
    maps.clear();
  }
  if (chips.size() + maps.size() == 1) {
    TChipFile& only = chips.empty() ? maps.front() : chips.front();
    if (!concat && chips.size() == 1) return WriteImage(build, std::move(only.image));
    if (build.output == "-") return WriteImage(build, std::move(only.image));
    names.push_back(build.output);
  } else if (build.output == "-") {
    Complain("o microcódigo ocupa " + std::to_string(chips.size() + maps.size()) +
             " chips e a saída padrão leva um só; dê -o NOME para gravar NOME.0, NOME.1, ..." +
             (maps.empty() ? "" : " e NOME.map (ou --concat)"));
    return ecUsage;
  } else {
    names = chips.size() == 1 ? std::vector<std::string>{build.output}
                              : PairNames(build.output, false, static_cast<unsigned>(chips.size()));
    for (std::string& name : MapNames(build.output, maps.size())) names.push_back(std::move(name));
  }
  for (TChipFile& map : maps) chips.push_back(std::move(map));
  std::string report;
  std::vector<TImageFacts> facts;
  std::vector<TBinImage> files;
  for (std::size_t k = 0; k < chips.size(); ++k) {
    TBinImage& image = chips[k].image;
    if (build.format != TOutputFormat::ofBin &&
        build.offset + image.size() > formats::kLastAddress + 1) {
      Complain("cada imagem, de " + Bytes(image.size()) + " a partir de " + Hex(build.offset, 4) +
               ", passa do endereço 0xFFFFFFFF; nada foi escrito");
      return ecFaultyInput;
    }
    if (build.info) facts.push_back(ImageFacts(image.data(), image.size()));
    report += names[k] + ": " + chips[k].holds +
              (concat ? "" : " (" + Bytes(image.size()) + ")") + "\n";
    switch (build.format) {
    case TOutputFormat::ofIntelHex:
      files.push_back(formats::IntelHex(image, build.offset, &PreferLargePages));
      break;
    case TOutputFormat::ofSRecord:
      files.push_back(formats::SRecords(image, build.offset, &PreferLargePages));
      break;
    case TOutputFormat::ofBin:
      files.push_back(std::move(image));
      break;
    }
  }
  if (const int code = SaveAll(names, files); code != ecWritten) return code;
  for (std::size_t k = 0; k < facts.size(); ++k) {
    std::fputs((names[k] + ": " + FactsText(facts[k]) + "\n").c_str(), stderr);
  }
  // The files are written; a fault here loses only the report.
  return Print(report);
}

// --word: each address's whole word in 2, 4 or 8 bytes, low or high byte
// first; bytes past the word take the blank. False after the complaint.
bool PackWords(const logic::TMicrocode& micro, const std::vector<std::vector<std::uint8_t>>& images,
               bool bigEndian, std::uint8_t blank, TChipFile& packed) {
  if (micro.shape.dataBits != 8 || micro.sliceByLine) {
    Complain(std::string("--word junta num arquivo as fatias de 8 bits de chips separados; ") +
             (micro.sliceByLine ? "com SLICE cada chip já grava a palavra toda"
                                : "a peça tem " + std::to_string(micro.shape.dataBits) + " bits"));
    return false;
  }
  std::size_t bytes = 1;
  while (bytes < images.size()) bytes *= 2;
  bytes = std::max<std::size_t>(bytes, 2);
  const std::size_t size = images.front().size();
  packed.image.assign(size * bytes, blank);
  for (std::size_t k = 0; k < images.size(); ++k) {
    const std::size_t slice = micro.SliceOfImage(k);
    const std::size_t at = bigEndian ? bytes - 1 - slice : slice;
    for (std::size_t a = 0; a < size; ++a) packed.image[a * bytes + at] = images[k][a];
  }
  packed.holds = "palavras de " + std::to_string(bytes * 8) + " bits, " +
                 (bigEndian ? "o byte alto primeiro" : "o byte baixo primeiro");
  return true;
}

// A description with a MICROCODE block: its listing, its one image as build
// writes it, or its chips.
int WriteMicrocode(const TLogicRequest& request, const logic::TMicrocode& micro) {
  if (request.listing) {
    const std::string listing = logic::WriteMicrocodeListing(micro);
    const TBinImage text(listing.begin(), listing.end());
    return Emit(request.build.output, TOutputFormat::ofBin, text, 0);
  }
  logic::TMicroImages images = logic::BuildMicrocodeImages(micro, request.fill);
  if (!images.ok) return OpenBits(micro, images);
  const auto bits = static_cast<std::size_t>(micro.shape.dataBits);
  std::vector<TChipFile> chips;
  if (!request.word.empty()) {
    TChipFile packed;
    const std::uint8_t blank = request.fill ? *request.fill : micro.shape.blank.value_or(0);
    if (!PackWords(micro, images.images, request.word == "be", blank, packed)) return ecUsage;
    chips.push_back(std::move(packed));
  } else {
    for (std::size_t k = 0; k < images.images.size(); ++k) {
      // With SLICE lines the one image holds every slice, each where its lines pick it.
      chips.push_back({std::move(images.images[k]),
                       micro.sliceByLine
                           ? "os chips: " + Bits(0, static_cast<std::size_t>(micro.wordBits), "da palavra") +
                                 ", a fatia pelas linhas de SLICE"
                           : "chip " + std::to_string(k) + ": " +
                                 Bits(micro.SliceOfImage(k) * bits, bits, "da palavra")});
    }
  }
  std::vector<TChipFile> maps;
  const std::size_t addressBits = micro.opcodeLines.size();
  for (std::vector<std::uint8_t>& map : logic::BuildMicrocodeMaps(micro, request.fill)) {
    const auto width = static_cast<std::size_t>(micro.mapWidth);
    const std::size_t from = maps.size() * width;
    maps.push_back({std::move(map), "mapa " + std::to_string(maps.size()) + ": " +
                                        Bits(from, std::min(width, addressBits - from),
                                             "do endereço")});
  }
  if (chips.size() == 1 && maps.empty() && !request.concat) {
    if (request.word.empty()) return WriteImage(request.build, std::move(chips.front().image));
  }
  return WriteChips(request.build, std::move(chips), std::move(maps), request.concat);
}

int RunLogic(const TLogicRequest& request) {
  const TBuildRequest& build = request.build;
  // A listing is text: a terminal may show it.
  if (!request.listing && RefuseTerminal(build.output)) return ecUsage;
  std::optional<logic::TChipShape> device;
  if (!DeviceShape(request.device, device)) return ecUsage;
  const bool named = !request.names.empty();
  logic::TNames names;
  if (named && !ReadSideNames(request.names, names)) return ecFaultyInput;
  logic::TReadResult read;
  if (const int code = ReadLogicInput(request.input, device, named ? &names : nullptr, read);
      code != ecWritten) {
    return code;
  }
  if (read.microcode) return WriteMicrocode(request, *read.microcode);
  if (request.listing) {
    Complain(request.input + ": --listing lista um bloco MICROCODE, e a descrição não tem um");
    return ecUsage;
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

// What equations minimises: a logic read from a description or a PLA, or an image.
struct TEquationsSource {
  logic::TChipShape shape;
  std::optional<logic::TLogic> logic;
  TBinImage image;
};

// The ADDRESS, DATA and FIELD lines of --names; false after the complaint.
bool ReadGivenNames(const std::string& file, logic::TNames& given) {
  if (file.empty()) return true;
  std::string text;
  if (!ReadTextInput(file, text)) return false;
  const logic::TNamesResult names = logic::ReadNames(text);
  if (!names.ok) {
    ComplainAt(file, names.fault);
    return false;
  }
  given = names.names;
  return true;
}

int ReadImageSource(const TEquationsRequest& request,
                    const std::optional<logic::TChipShape>& device, TEquationsSource& source) {
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(request.input, source.image, start, format)) return ecFaultyInput;
  if (std::string error = logic::ShapeOfImage(source.image.size(), device, source.shape);
      !error.empty()) {
    Complain(request.input.name + ": " + error);
    return ecFaultyInput;
  }
  if (source.shape.dataBits == 4) {
    for (const std::uint8_t byte : source.image) {
      if ((byte & 0xF0) != 0) {
        Complain("aviso: " + request.input.name + " tem bytes com a metade alta diferente de 0; "
                 "numa peça de 4 bits só a metade baixa conta");
        break;
      }
    }
  }
  return ecWritten;
}

// --dont-care's ranges as a set of addresses for each data bit; false after the
// complaint when a range passes the end of the image.
bool DontCareSets(const TRanges& ranges, const logic::TChipShape& shape,
                  std::vector<std::vector<std::uint64_t>>& sets) {
  if (ranges.empty()) return true;
  const std::uint64_t last = (std::uint64_t{1} << shape.addressLines) - 1;
  std::vector<std::uint64_t> open((last >> 6) + 1, 0);
  for (const auto& [first, end] : ranges) {
    if (end > last) {
      Complain("--dont-care: " + Hex(end, 4) + " passa do fim da imagem (" + Hex(last, 4) + ")");
      return false;
    }
    for (std::uint64_t a = first; a <= end; ++a) open[a >> 6] |= std::uint64_t{1} << (a & 63);
  }
  sets.assign(static_cast<std::size_t>(shape.dataBits), open);
  return true;
}

int RunEquations(const TEquationsRequest& request) {
  std::optional<logic::TChipShape> device;
  if (!DeviceShape(request.device, device)) return ecUsage;
  logic::TNames given;
  if (!ReadGivenNames(request.names, given)) return ecFaultyInput;
  TEquationsSource source;
  if (request.logicText) {
    logic::TReadResult read;
    // A description read with the names, as logic reads it: its lines are theirs.
    const int code = ReadLogicInput(request.input.name, device,
                                    request.names.empty() ? nullptr : &given, read, true);
    if (code != ecWritten) return code;
    source.shape = read.logic.shape;
    if (request.names.empty() || !read.logic.fromPla) given = read.logic.names;
    source.logic = std::move(read.logic);
  } else if (const int code = ReadImageSource(request, device, source); code != ecWritten) {
    return code;
  }
  const logic::TChipShape& shape = source.shape;
  logic::TNames names;
  if (std::string error = logic::CompleteNames(given, shape.addressLines, shape.dataBits, names);
      !error.empty()) {
    Complain(request.names + ": " + error);
    return ecFaultyInput;
  }
  logic::TMinimiseOptions options;
  options.choosePolarity = !request.pla;
  if (!DontCareSets(request.dontCare, shape, options.dontCare)) return ecUsage;
  const logic::TMinimised minimised = source.logic
                                          ? logic::MinimiseLogic(*source.logic, options)
                                          : logic::MinimiseImage(source.image, shape, options);
  return Print(request.pla ? logic::WritePla(minimised, names)
                           : logic::WriteEquations(minimised, names,
                                                   request.cupl ? logic::TStyle::stCupl
                                                                : logic::TStyle::stPalasm));
}

struct TLogicCommand {
  std::string part; // a .jed's part
  std::string device;
  std::string fill;
  TBuildTexts outputTexts;
  TLogicRequest request;

  int Run() {
    std::string error;
    if (!device.empty()) error = DeviceFrom(device, request.device);
    if (error.empty() && !fill.empty()) error = FillFrom(fill, request.fill);
    if (error.empty()) error = BuildRequestFrom(outputTexts, request.build);
    if (error.empty() && request.build.output.empty()) {
      error = "o nome do arquivo de saída está vazio";
    }
    if (error.empty() && !request.word.empty() && request.word != "le" && request.word != "be") {
      error = "--word aceita le (o byte baixo primeiro) ou be (o alto primeiro), não " + request.word;
    }
    if (error.empty() && request.input == "-" && request.names == "-") {
      error = "a descrição e --names não podem vir ambas da entrada padrão";
    }
    if (error.empty() && JedecName(request.input)) {
      if (request.device != nullptr || request.fill || request.listing) {
        return UsageFailure("--device, --fill e --listing não valem para um mapa .jed (a peça é --part)");
      }
      return RunJedecLogic(request.input, part, request.names, request.build);
    }
    if (error.empty() && !part.empty()) error = "--part vale para um mapa .jed; a peça de uma PROM é --device";
    return error.empty() ? RunLogic(request) : UsageFailure(error);
  }
};

// --dont-care's "0x100-0x1FF,0x300": addresses and ranges, decimal or 0x hex.
std::string RangesFrom(const std::string& text, TRanges& ranges) {
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
    const std::size_t dash = item.find('-');
    const std::optional<std::uint32_t> first = AddressFromText(item.substr(0, dash));
    const std::optional<std::uint32_t> last =
        dash == std::string::npos ? first : AddressFromText(item.substr(dash + 1));
    if (!first || !last) {
      return "--dont-care aceita endereços e intervalos, como 0x100-0x1FF,0x300, não " + text;
    }
    if (*last < *first) return "--dont-care: o intervalo " + item + " termina antes de começar";
    ranges.emplace_back(*first, *last);
    if (comma == std::string::npos) return "";
    at = comma + 1;
  }
}

// A name that says the file is a description or a PLA.
bool LogicName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string suffix = name.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == "pld" || suffix == "eqn" || suffix == "pla";
}

struct TEquationsCommand {
  std::string part; // a .jed's part
  std::string device;
  std::string from;
  std::string dontCare;
  std::string format = "eqn";
  std::string style = "palasm";
  TEquationsRequest request;

  int Run() {
    // --from reads a .jed as what it names.
    if (from.empty() && JedecName(request.input.name)) {
      if (!device.empty() || !dontCare.empty() || format != "eqn") {
        return UsageFailure("--device, --dont-care e -f não valem para um mapa .jed (a peça é --part)");
      }
      return RunJedecEquations(request.input.name, part, style, request.names);
    }
    if (!part.empty()) return UsageFailure("--part vale para um mapa .jed; a peça de uma PROM é --device");
    std::string error;
    if (from == "logic") request.logicText = true;
    else error = FormatFrom(from, request.input.from);
    if (error.empty() && from.empty()) request.logicText = LogicName(request.input.name);
    if (!error.empty()) {
      return UsageFailure("--from aceita bin, ihex, srec ou logic, não " + from);
    }
    if (!dontCare.empty()) error = RangesFrom(dontCare, request.dontCare);
    if (!error.empty()) return UsageFailure(error);
    if (!device.empty()) error = DeviceFrom(device, request.device);
    if (format == "pla") request.pla = true;
    else if (format != "eqn" && error.empty()) error = "-f aceita eqn ou pla, não " + format;
    if (style == "cupl") request.cupl = true;
    else if (style != "palasm" && error.empty()) {
      error = "--style aceita palasm ou cupl, não " + style;
    }
    if (!error.empty()) return UsageFailure(error);
    // A chip read back starts at its address 0; gaps in it are blank when the blank is known.
    request.input.offset = 0;
    if (request.device != nullptr) request.input.fill = catalogue::BlankByte(*request.device);
    return RunEquations(request);
  }
};

} // namespace

void AddLogicCommand(TCommandSet& commands) {
  auto options = std::make_shared<TLogicCommand>();
  CLI::App* logic = commands.Add(
      "logic", "Grava a imagem de uma PROM a partir das equações dos seus bits (ou de um PLA)",
      [options] { return options->Run(); });
  logic->add_option("ARQUIVO", options->request.input,
                    "A descrição ou o PLA; - lê a entrada padrão")
      ->type_name("")
      ->required();
  logic->add_option("--device", options->device,
                    "A peça (veja devices): prevalece sobre a linha CHIP da descrição")
      ->type_name("CHIP");
  logic->add_option("--fill", options->fill,
                    "O byte vazio do chip, para os bits sem equação; prevalece sobre a peça")
      ->type_name("HH");
  logic->add_option("--names", options->request.names,
                    "Os nomes das linhas (ADDRESS, DATA e FIELD de uma descrição), no lugar dos "
                    "do ARQUIVO")
      ->type_name("ARQUIVO");
  AddOutputOptions(logic, options->outputTexts, options->request.build);
  AddPartOption(logic, options->part);
  logic->add_flag("--listing", options->request.listing,
                  "Escreve em -o a listagem do bloco MICROCODE (opcode, passo, flags, sinais) "
                  "em vez das imagens");
  logic->add_option("--word", options->request.word,
                    "Grava a palavra toda de um microcódigo num arquivo, em 2, 4 ou 8 bytes por "
                    "endereço: le o byte baixo primeiro, be o alto")
      ->type_name("le|be");
  logic->add_flag("--concat", options->request.concat,
                  "Grava os chips de um microcódigo (e os mapas) um depois do outro num só arquivo");
  logic->footer(std::string(kLogicRules) + "\n" + kExitCodes);
}

void AddEquationsCommand(TCommandSet& commands) {
  auto options = std::make_shared<TEquationsCommand>();
  CLI::App* equations =
      commands.Add("equations", "Mostra as equações mínimas de cada bit de uma imagem",
                   [options] { return options->Run(); });
  equations->add_option("IMAGEM", options->request.input.name,
                        "A imagem (.BIN, HEX ou S-record), ou uma descrição ou PLA (.pld, .eqn, "
                        ".pla); - lê a entrada padrão")
      ->type_name("")
      ->required();
  equations->add_option("--device", options->device,
                        "A peça (veja devices): tamanho, bits e a linha CHIP")
      ->type_name("CHIP");
  equations->add_option("--names", options->request.names,
                        "Os nomes das linhas: as linhas ADDRESS, DATA e FIELD de uma descrição")
      ->type_name("ARQUIVO");
  equations->add_option("--from", options->from,
                        "Formato da entrada, se o conteúdo ou o nome engana (padrão: pelo nome e "
                        "pelo conteúdo); logic: uma descrição ou um PLA")
      ->type_name("bin|ihex|srec|logic");
  equations->add_option("--dont-care", options->dontCare,
                        "Endereços cujas palavras não importam, em todos os bits")
      ->type_name("0x100-0x1FF,0x300");
  equations->add_option("-f,--format", options->format,
                        "eqn: uma descrição que logic lê; pla: o PLA do espresso (padrão: eqn)")
      ->type_name("eqn|pla");
  equations->add_option("--style", options->style,
                        "palasm: / * +; cupl: ! & #, ; no fim e /* */ (padrão: palasm)")
      ->type_name("palasm|cupl");
  AddPartOption(equations, options->part);
  equations->footer(std::string(kEquationsRules) + kInputFormats + "\n" + kExitCodes);
}

} // namespace prombin::cli
