// simulate: test vectors run against the image a description makes, or a chip
// read back, seen through the description's names, registers and reset. The
// failures go to standard output, one line a signal, then the count; faults
// of the files as FILE:LINE:COLUMN to standard error.

#include "cli/command_line.h"
#include "cli/fusemap_commands.h"
#include "cli/jed_command.h"

#include "cli/parts.h"
#include "cli/sysio.h"
#include "logic/logic.h"
#include "logic/simulate.h"
#include "logic/vectors.h"

#include <memory>

namespace prombin::cli {

namespace {

constexpr const char* kSimulateRules =
    "Os vetores seguem a forma da entrada do simulador do CUPL (um arquivo .si):\n"
    "  Name contador; Device 82S129;     cabeçalho: lido e ignorado\n"
    "  FIELD conta = [Q1..0];            um campo do próprio arquivo\n"
    "  ORDER: CLK, RST, EN, %2, conta, TOPO;\n"
    "  BASE: hex;                        hex (padrão), decimal, octal ou binary\n"
    "  VECTORS:\n"
    "  0 1 0 \"0\" L                       um vetor por linha, um valor por nome\n"
    "  $REPEAT 3;\n"
    "  C 0 1 \"*\" *\n"
    "Entradas: 0 1 X; saídas: H L X Z, * ou N não comparam; campos: '5A' nas\n"
    "entradas, \"5A\" nas saídas. Com linhas .d, o nome de ORDER que a descrição não\n"
    "conhece é o relógio: C (ou K) um pulso, 1 depois de 0 uma subida; P carrega os\n"
    "registradores com os valores do vetor. Os registradores começam desconhecidos (X).\n"
    "Diretivas: $MSG, $REPEAT, $FOR..$ENDF, $DO..$UNTIL, $WHILE..$ENDW,\n"
    "$IF..$ELSE..$ENDIF, $SIMOFF, $SIMON, $EXIT.\n"
    "Cada vetor que falha sai na saída padrão, uma linha por sinal, e depois a conta:\n"
    "  contador.si:12: vetor 5: TOPO esperado H, obtido L\n"
    "  7 vetores, 1 falha\n"
    "Erros nos arquivos: ARQUIVO:LINHA:COLUNA: motivo. Linhas de até 4096 caracteres.\n";

// --image is recognised by its content only.
constexpr const char* kImageFormats =
    "A imagem de --image: Intel HEX (linhas ':'), S-record (linhas S0-S9) e binário são\n"
    "reconhecidos pelo conteúdo.\n";

constexpr const char* kSimulateExitCodes =
    "Códigos de saída:\n"
    "  0  todos os vetores passam\n"
    "  1  arquivo com erro (na descrição, nos vetores ou na imagem)\n"
    "  2  uso incorreto da linha de comando (também: peça desconhecida)\n"
    "  4  não foi possível escrever na saída padrão\n"
    "  5  algum vetor falhou\n";

struct TSimulateRequest {
  std::string description;                    // a description or a PLA; "-" for standard input
  std::string vectors;                        // the vector file; "-" for standard input
  std::optional<TImageInput> image;           // --image: the image run instead of the description's
  const catalogue::TDevice* device = nullptr; // --device; wins over the text's CHIP line
};

constexpr std::size_t kShownFaults = 20;

std::string Count(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}


// A file's faults as build lists faulty lines: the first 20, then how many more.
void ComplainFaults(const std::string& file, const std::vector<logic::TFault>& faults,
                    std::size_t count) {
  for (std::size_t i = 0; i < faults.size() && i < kShownFaults; ++i) {
    const logic::TFault& fault = faults[i];
    ComplainAt(fault.file.empty() ? file : fault.file, fault.line, fault.column, fault.message);
  }
  if (count > kShownFaults) Complain("e mais " + Count(count - kShownFaults, "falha", "falhas"));
}

bool Print(const std::string& text) {
  const int error = WriteStandardOutput(text.data(), text.size());
  if (error == 0) return true;
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return false;
}

// The image the vectors run on: --image's, or the description's. Bits that
// have no equation and no known blank value are unknown (openBits).
int ImageFor(const TSimulateRequest& request, const logic::TLogic& logic,
             std::vector<std::uint8_t>& image, std::uint8_t& openBits) {
  const std::size_t size = std::size_t{1} << logic.shape.addressLines;
  if (request.image) {
    TBinImage bytes;
    std::uint32_t start = 0;
    formats::TFormat format{};
    if (!ReadImageInput(*request.image, bytes, start, format)) return ecFaultyInput;
    if (bytes.size() != size) {
      Complain(request.image->name + ": " + std::to_string(bytes.size()) + " bytes; " +
               (logic.shape.part.empty() ? "a descrição" : "o " + logic.shape.part) + " tem " +
               std::to_string(size) + " palavras");
      return ecFaultyInput;
    }
    image.assign(bytes.begin(), bytes.end());
    return ecWritten;
  }
  logic::TImageResult built = logic::BuildImage(logic, std::nullopt);
  if (!built.ok) {
    for (const int bit : built.openBits) openBits |= static_cast<std::uint8_t>(1u << bit);
    built = logic::BuildImage(logic, std::uint8_t{0});
  }
  image = std::move(built.image);
  return ecWritten;
}

// Each failing signal of each vector, then the count. In pieces: a long
// run's report needs no second copy of itself.
bool Report(const std::string& name, const logic::TVectorFile& file, const logic::TRunResult& run) {
  std::string text;
  for (const logic::TMismatch& mismatch : run.mismatches) {
    const logic::TRecord& record = run.records[mismatch.record];
    text += name + ":" + std::to_string(file.vectors[record.vector].line) + ": vetor " +
            std::to_string(mismatch.record + 1) + ": " + run.signals[mismatch.signal].name +
            " esperado " + logic::ExpectedText(file, record, mismatch.signal) + ", obtido " +
            logic::GotText(run, file, record, mismatch.signal) + "\n";
    if (text.size() > (std::size_t{32} << 10)) {
      if (!Print(text)) return false;
      text.clear();
    }
  }
  text += Count(run.records.size(), "vetor", "vetores") + ", " +
          Count(run.failedVectors, "falha", "falhas") + "\n";
  return Print(text);
}

int RunSimulate(const TSimulateRequest& request) {
  std::optional<logic::TChipShape> device;
  if (request.device != nullptr) {
    device = PartShape(*request.device);
    if (!device) {
      Complain("o " + std::string(request.device->part) +
               " não tem um número de palavras que seja potência de 2");
      return ecUsage;
    }
  }
  std::string text;
  // A fuse map runs as its equations; without a vector file, its own V fields.
  std::string mapSource, mapVectors;
  const bool map = JedecName(request.description);
  if (map) {
    const int code = JedecForSimulation(request.description, mapSource,
                                        request.vectors.empty() ? &mapVectors : nullptr);
    if (code != ecWritten) return code;
    if (request.vectors.empty() && mapVectors.empty()) {
      Complain(request.description + ": o mapa não tem campos V; dê um arquivo de vetores");
      return ecUsage;
    }
  } else if (!ReadTextInput(request.description, text)) {
    return ecFaultyInput;
  }
  const logic::TIncludes includes = map ? logic::TIncludes{} : IncludesOf(request.description);
  const logic::TReadResult read =
      logic::ReadLogic(map ? std::string_view(mapSource) : std::string_view(text), device,
                       &LookUpPart, &includes);
  // Notes are no faults: said, and the vectors run all the same.
  for (const logic::TFault& note : read.notes) {
    if (map) break; // the notes of a source made here say nothing of the user's file
    ComplainFaults(request.description, {{note.line, note.column, "nota: " + note.message}}, 1);
  }
  if (!read.ok) {
    ComplainFaults(request.description, read.faults, read.faultCount);
    return read.unknownPart ? ecUsage : ecFaultyInput;
  }
  std::vector<std::uint8_t> image;
  std::uint8_t openBits = 0;
  if (const int code = ImageFor(request, read.logic, image, openBits); code != ecWritten) return code;

  const std::string vectorsName = mapVectors.empty() ? request.vectors : request.description;
  if (!mapVectors.empty()) {
    text = std::move(mapVectors);
  } else if (!ReadTextInput(request.vectors, text)) {
    return ecFaultyInput;
  }
  const logic::TVectorsResult vectors = logic::ReadVectors(text);
  if (!vectors.ok) {
    ComplainFaults(vectorsName, vectors.faults, vectors.faultCount);
    return ecFaultyInput;
  }
  const logic::TVectorFile& file = vectors.file;
  const logic::TRunResult run = logic::RunVectors(read.logic, image, openBits, file);
  if (!run.ok) {
    ComplainFaults(vectorsName, run.faults, run.faultCount);
    return ecFaultyInput;
  }

  if (!Report(vectorsName, file, run)) return ecNotWritten;
  return run.failedVectors == 0 ? ecWritten : ecDiffers;
}

struct TSimulateCommand {
  std::string device;
  std::string image;
  TSimulateRequest request;

  int Run() {
    if (!device.empty()) {
      if (std::string error = DeviceFrom(device, request.device); !error.empty()) {
        return UsageFailure(error);
      }
    }
    if (!image.empty()) {
      // A chip read back starts at its address 0; gaps in it are the part's blank, when known.
      request.image = TImageInput{image, {}, {}, 0};
      if (request.device != nullptr) request.image->fill = catalogue::BlankByte(*request.device);
    }
    if (request.vectors.empty() && !JedecName(request.description)) {
      return UsageFailure("falta a opção VETORES");
    }
    if (request.description == "-" && request.vectors == "-") {
      return UsageFailure("a descrição e os vetores não podem vir ambos da entrada padrão");
    }
    return RunSimulate(request);
  }
};

} // namespace

void AddSimulateCommand(TCommandSet& commands) {
  auto options = std::make_shared<TSimulateCommand>();
  CLI::App* simulate = commands.Add(
      "simulate", "Roda vetores de teste contra a imagem de uma descrição (ou a lida de um chip)",
      [options] { return options->Run(); });
  simulate->add_option("ARQUIVO", options->request.description,
                       "A descrição (ou o PLA): nomes, registradores e reset; - lê a entrada padrão")
      ->type_name("")
      ->required();
  simulate->add_option("VETORES", options->request.vectors,
                       "Os vetores de teste (.si); - lê a entrada padrão. Um mapa .jed sem eles "
                       "roda os seus campos V")
      ->type_name("");
  simulate->add_option("--image", options->image,
                       "Roda os vetores nesta imagem (.BIN, HEX ou S-record), não na da descrição")
      ->type_name("IMAGEM");
  simulate->add_option("--device", options->device,
                       "A peça (veja devices): prevalece sobre a linha CHIP da descrição")
      ->type_name("CHIP");
  simulate->footer(std::string(kSimulateRules) + kImageFormats + "\n" + kSimulateExitCodes);
}

} // namespace prombin::cli
