// jed: a GAL's fuse map (.jed) from a description, a CUPL or GALasm source, a
// PLA, a PROM image or a PAL's map; the fit report on standard error.

#include "cli/jed_command.h"

#include "cli/command_line.h"
#include "cli/fusemap_commands.h"

#include "cli/parts.h"
#include "fusemap/fit.h"
#include "fusemap/fusemap.h"
#include "logic/logic.h"
#include "logic/simulate.h"
#include "logic/vectors.h"
#include "logic/wide.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace prombin::cli {

namespace {

// Makes a GAL fuse map from logic equations, a PROM image or another part's map, and turns a
// finished map back into a source for simulation. TJedCommand::Run checks the options, then takes
// one of three input paths; each ends in a TFitResult that Written reports and emits. Test vectors
// run in between, on the fitted fuses decoded again through SimulatedOf, so a failing vector stops
// the run before the output is made. JedecForSimulation shares SimulatedOf and goes the other way,
// from V fields to vector text.
constexpr const char* kJedRules =
    "Cada saída vai na polaridade com menos termos (o fusível XOR, ou S0 do 22V10), com\n"
    "os termos do minimizador do prombin-cli; o modo do GAL16V8/GAL20V8 é o menor que as\n"
    "saídas pedem (simples, complexo, registrado). Saídas com NOME.d são registradas.\n"
    "Os pinos vêm do fonte (PIN, a pinagem do GALasm) ou de --pins, senão são escolhidos:\n"
    "no GAL22V10 as maiores funções vão para os pinos de 16 termos. Com --prom-layout as\n"
    "linhas de endereço A0... vão para os pinos 2, 3, ... e os bits D0... do pino de saída\n"
    "mais alto para baixo, seja qual for o número de termos.\n"
    "A entrada é uma descrição, um fonte CUPL/GALasm ou um PLA (.pld, .eqn, .pla ou\n"
    "--from logic), um mapa .jed de PAL (PAL16L8 vira GAL16V8 complexo, PAL16Rx registrado,\n"
    "PAL20xx GAL20V8, a matriz copiada como está) ou uma imagem de PROM (.BIN, HEX,\n"
    "S-record; --device dá o formato): endereços são entradas, bits de dados saídas.\n"
    "O arquivo: QF, F0, linhas L, C e a soma de transmissão em maiúsculas, NOTE PINS com\n"
    "cada pino usado, a assinatura (--signature, até 8 caracteres; sem ela, a segunda\n"
    "linha de um fonte GALasm), termos sem uso desligados, o AR e o SP do GAL22V10 (um\n"
    "termo cada), fusível de segurança desligado, linhas com CR LF. Nunca substitui um\n"
    "arquivo; -o - escreve na saída padrão. Quando não cabe, o motivo dá os números\n"
    "(pino 19 (RAMCS): 9 termos, o GAL16V8 no modo simples tem 8 nesse pino) e nada é\n"
    "escrito (código 6).\n";

// Holds the option values that the parser writes and Run reads. The fields are bound by reference
// in AddJedCommand, so the object has to stay at one address from registration until the command
// has run.
struct TJedCommand {
  std::string input;
  std::string part;
  std::string names;
  std::string device;
  std::string pins;
  std::string fromPart;
  std::string from;
  std::string signature;
  std::string output;
  std::string vectors;
  bool info = false;
  bool promLayout = false;

  int Run();
};

// A fault that names its own file is reported against that one; file is only the fallback.
void ComplainAt(const std::string& file, const logic::TFault& fault) {
  cli::ComplainAt(fault.file.empty() ? file : fault.file, fault.line, fault.column, fault.message);
}

std::string Text(const TBinImage& bytes) { return {bytes.begin(), bytes.end()}; }

// Looks at the text after the last dot, in any case, so X.PLD matches. A dot in a directory name
// does no harm: "a.b/prom" gives the suffix "b/prom", which matches nothing.
bool LogicName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string suffix = name.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == "pld" || suffix == "eqn" || suffix == "pla";
}

// "RAMCS:19,A0:2" (commas or blanks between): the pins of names; empty text when it reads.
std::string PinsFrom(const std::string& text, std::vector<fusemap::TPinName>& pins) {
  std::size_t at = 0;
  while (at < text.size()) {
    // With no separator left, find_first_of gives npos and min brings it down to the text's end,
    // so the last item is taken whole. In "RAMCS:19,A0:2" the first item ends at 8 and the next
    // search starts at 9.
    const std::size_t end = std::min(text.find_first_of(", ", at), text.size());
    const std::string item = text.substr(at, end - at);
    at = end + 1;
    // A comma followed by a blank leaves an empty item between them, which is skipped and not
    // refused.
    if (item.empty()) continue;
    const std::size_t colon = item.rfind(':');
    const std::string number = colon == std::string::npos ? "" : item.substr(colon + 1);
    // Splitting at the last colon lets a name contain one. At most two digits get through, so
    // std::stoi below cannot throw or overflow; values up to 99 pass, as the device's pin count is
    // not known here.
    if (colon == 0 || number.empty() || number.size() > 2 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return "--pins aceita NOME:PINO separados por vírgulas, como RAMCS:19,A0:2, não " + item;
    }
    pins.push_back({item.substr(0, colon), std::stoi(number)});
  }
  return "";
}

// A map as simulate sees it: its equations as a source, the pin of each of
// its names, the logic the reader makes of them.
struct TSimulated {
  std::string source;
  std::vector<std::pair<std::string, int>> pins;
  logic::TLogic logic;
};

bool SimulatedOf(const fusemap::TFuseMap& map, const fusemap::TDevice& device,
                 const std::string& what, TSimulated& simulated) {
  const fusemap::TDecodeResult decoded = fusemap::Decode(map, device);
  if (!decoded.ok) {
    Complain(what + ": " + decoded.fault);
    return false;
  }
  // The map goes through GALasm text and back, so simulation uses the same reader as a
  // hand-written source. The text is kept because JedecForSimulation hands it to its caller.
  simulated.source = fusemap::WriteSource(decoded.decoded, fusemap::TSourceStyle::ssGalasm);
  const logic::TWideRead read = logic::ReadWide(simulated.source, std::nullopt, nullptr);
  // The simulator's image holds one data bit per output, so a map with more than kMaxDataBits
  // outputs is refused even though its source read well. The message tells the two causes apart.
  if (!read.ok || read.logic.bits.size() > static_cast<std::size_t>(logic::kMaxDataBits)) {
    Complain(what + ": " + (read.ok ? std::to_string(read.logic.bits.size()) +
                                          " saídas: os vetores simulam até 8"
                                    : read.fault.message));
    return false;
  }
  simulated.pins = read.pins;
  simulated.logic = read.logic;
  return true;
}

// The match is exact, case included, since both sides come from the same reading of the source. 0
// means that the name has no pin.
int PinOf(const TSimulated& simulated, const std::string& name) {
  for (const auto& [pinName, pin] : simulated.pins) {
    if (pinName == name) return pin;
  }
  return 0;
}

// The pin a bit of a signal is: an input's line, an output's or a register's name.
int PinOfBit(const TSimulated& simulated, logic::TSignalBit bit) {
  // Inputs and resets index the address names, outputs the data names. A data name may carry an
  // extension, which is cut at the dot before the lookup: Q0.d is looked for as Q0. The clock
  // gives 0 because VectorsOf places it from the device's layout.
  const logic::TLogic& logic = simulated.logic;
  const auto at = static_cast<std::size_t>(bit.index);
  switch (bit.kind) {
  case logic::TSignalBit::TKind::skInput:
  case logic::TSignalBit::TKind::skReset:
    return at < logic.names.address.size() ? PinOf(simulated, logic.names.address[at]) : 0;
  case logic::TSignalBit::TKind::skOutput:
    return at < logic.names.data.size()
               ? PinOf(simulated, logic.names.data[at].substr(0, logic.names.data[at].find('.')))
               : 0;
  case logic::TSignalBit::TKind::skRegister:
    return at < logic.sequential.registers.size() ? PinOf(simulated, logic.sequential.registers[at].name) : 0;
  case logic::TSignalBit::TKind::skClock:
    return 0;
  }
  return 0;
}

// CUPL vectors run against the fitted fuses, each record written as a JEDEC V
// field: 0/1 driven, H/L/Z expected, C a clock pulse, N the power pins, X the rest.
int VectorsOf(const std::string& name, const fusemap::TFitResult& fit,
              std::vector<fusemap::TVector>& out) {
  std::string text;
  if (!ReadTextInput(name, text)) return ecFaultyInput;
  const logic::TVectorsResult vectors = logic::ReadVectors(text);
  if (!vectors.ok) {
    for (const logic::TFault& fault : vectors.faults) ComplainAt(name, fault);
    return ecFaultyInput;
  }
  // Only the fuses and pin names are filled in, which is what SimulatedOf needs here. The vectors
  // thus test the fuses about to be written, not the equations they came from.
  fusemap::TFuseMap map;
  map.fuses = fit.fuses;
  map.pinNames = fit.write.pinNames;
  TSimulated simulated;
  if (!SimulatedOf(map, *fit.device, name, simulated)) return ecFaultyInput;
  const logic::TImageResult image = logic::BuildImage(simulated.logic, std::uint8_t{0});
  const logic::TRunResult run = logic::RunVectors(simulated.logic, image.image, 0, vectors.file);
  if (!run.ok) {
    for (const logic::TFault& fault : run.faults) ComplainAt(name, fault);
    return ecFaultyInput;
  }
  // Looks through all records for a register load before any V field is built, so out is still
  // untouched when one is refused.
  for (const logic::TRecord& record : run.records) {
    if (record.clock == 'P') {
      cli::ComplainAt(name, vectors.file.vectors[record.vector].line, 0,
               "P (carga dos registradores) não tem forma num campo V; carregue-os com "
               "entradas e relógio. Nada foi escrito");
      return ecFaultyInput;
    }
  }
  // Every mismatch is listed with the line of its vector in the user's file, then the count.
  // ecDiffers sets this outcome apart from a vector file that does not read.
  if (run.failedVectors != 0) {
    for (const logic::TMismatch& mismatch : run.mismatches) {
      const logic::TRecord& record = run.records[mismatch.record];
      cli::ComplainAt(name, vectors.file.vectors[record.vector].line, 0,
               "vetor " + std::to_string(mismatch.record + 1) + ": " + run.signals[mismatch.signal].name +
               " esperado " + logic::ExpectedText(vectors.file, record, mismatch.signal) +
               ", obtido " + logic::GotText(run, vectors.file, record, mismatch.signal));
    }
    Complain(std::to_string(run.failedVectors) + " vetores falham no mapa; nada foi escrito");
    return ecDiffers;
  }
  const int pins = fit.device->pins;
  const fusemap::TLayout* layout = fusemap::LayoutOf(*fit.device, fit.mode);
  for (std::size_t r = 0; r < run.records.size(); ++r) {
    const logic::TRecord& record = run.records[r];
    // One character per pin, pin n at index n - 1, and X wherever nothing below sets it. The power
    // pins are the middle and the last: on 20 pins, indices 9 and 19 for pins 10 and 20.
    std::string v(static_cast<std::size_t>(pins), 'X');
    v[static_cast<std::size_t>(pins / 2 - 1)] = 'N';
    v[static_cast<std::size_t>(pins - 1)] = 'N';
    // The clock and enable pins are set only when the logic has registers; a purely combinational
    // map leaves them to the signals, which may use them as plain inputs.
    if (layout != nullptr && layout->clockPin != 0 && !simulated.logic.sequential.registers.empty()) {
      v[static_cast<std::size_t>(layout->clockPin - 1)] = record.clock == 'C' || record.clock == 'K' ? 'C' : '0';
    }
    if (layout != nullptr && layout->enablePin != 0 && !simulated.logic.sequential.registers.empty()) {
      v[static_cast<std::size_t>(layout->enablePin - 1)] = '0'; // the registers' outputs enabled
    }
    for (std::size_t s = 0; s < run.signals.size(); ++s) {
      const logic::TSignal& signal = run.signals[s];
      for (std::size_t j = 0; j < signal.bits.size(); ++j) {
        const logic::TSignalBit bit = signal.bits[j];
        const int pin = PinOfBit(simulated, bit);
        // Bits without a pin, the clock among them, give 0 and are passed over; the upper bound
        // keeps the index inside v.
        if (pin <= 0 || pin > pins) continue;
        char& at = v[static_cast<std::size_t>(pin - 1)];
        if (bit.kind == logic::TSignalBit::TKind::skInput || bit.kind == logic::TSignalBit::TKind::skReset) {
          const logic::TLevel level = logic::LevelIn(record, bit);
          at = level == logic::TLevel::lvHigh ? '1' : level == logic::TLevel::lvLow ? '0' : 'X';
        } else {
          // An output gets a test value only where the vector expects H, L or Z. Anything else
          // becomes X, so a tester does not check that pin.
          const char expected = logic::ExpectedAt(run, vectors.file, record, s, j);
          at = expected == 'H' || expected == 'L' || expected == 'Z' ? expected : 'X';
        }
      }
    }
    // Numbered from 1 in record order, the same count that the mismatch messages use.
    out.push_back({static_cast<long>(r + 1), v, 0});
  }
  return ecWritten;
}

int Written(const TJedCommand& command, const fusemap::TFitResult& fit) {
  const std::string report = fusemap::FitReport(fit);
  // The full report is printed on a failed fit even without --info, as it holds the reason. The
  // device may be null here, in which case the part the user typed stands in for its name.
  if (!fit.fits) {
    std::fputs(report.c_str(), stderr);
    Complain("não cabe no " + (fit.device ? std::string(fit.device->name) : command.part) +
             "; nada foi escrito");
    return ecDoesNotFit;
  }
  fusemap::TWriteOptions write = fit.write;
  // Must come before Emit: the vectors go into the same text, and a failing one has to leave no
  // file behind. write is a copy because fit is const.
  if (!command.vectors.empty()) {
    if (const int code = VectorsOf(command.vectors, fit, write.vectors); code != ecWritten) return code;
  }
  const std::string text = fusemap::WriteJedec(fit.fuses, *fit.device, write);
  const TBinImage bytes(text.begin(), text.end());
  // The JEDEC text is passed as plain bytes (ofBin), so no HEX or S-record wrapping is applied to
  // it.
  const int code = Emit(command.output, TOutputFormat::ofBin, bytes, 0);
  if (code != ecWritten) return code;
  if (command.info) {
    std::fputs(report.c_str(), stderr);
  } else {
    // Sums over the output rows for the one-line summary: two outputs using 3 and 5 of 8 terms
    // give "8 de 16 termos".
    int used = 0, available = 0;
    for (const fusemap::TFitRow& row : fit.outputs) {
      used += row.termsUsed;
      available += row.termsAvailable;
    }
    std::string mode = fit.device->family == fusemap::TFamily::fmGalV8
                           ? ", modo " + std::string(fusemap::ModeName(fit.mode))
                           : "";
    std::fputs((std::string(fit.device->name) + mode + ": " + std::to_string(fit.outputs.size()) +
                " saídas, " + std::to_string(used) + " de " + std::to_string(available) +
                " termos\n").c_str(),
               stderr);
    for (const std::string& note : fit.notes) Complain("nota: " + note);
  }
  return ecWritten;
}

int TJedCommand::Run() {
  // Every option is checked before an input is opened, so a usage mistake is reported without
  // reading from standard input.
  if (output.empty()) return UsageFailure("o nome do arquivo de saída está vazio");
  fusemap::TFitOptions options;
  options.part = part;
  options.signature = signature;
  options.promLayout = promLayout;
  options.fromPart = fromPart;
  if (std::string error = PinsFrom(pins, options.pins); !error.empty()) return UsageFailure(error);
  if (signature.size() > 8) {
    return UsageFailure("--signature tem " + std::to_string(signature.size()) + " caracteres: cabem 8");
  }
  // An empty part passes here because a .jed input may do without one; the other inputs are
  // stopped further down. PALs are known devices but can only be a source, never the target.
  if (!part.empty()) {
    const fusemap::TDevice* gal = fusemap::FindDevice(part);
    if (gal == nullptr || gal->family == fusemap::TFamily::fmPal) {
      return UsageFailure((gal == nullptr ? "peça desconhecida: " : "não é um GAL: ") + part +
                          " (jed escreve GAL16V8, GAL20V8 e GAL22V10)");
    }
  }
  // The name alone selects this path, ahead of --from. A map brings its own pins, so --names and
  // --device are refused rather than silently ignored.
  if (JedecName(input)) {
    if (!names.empty() || !device.empty()) {
      return UsageFailure("um mapa .jed dá seus pinos: --names e --device não valem para ele");
    }
    TBinImage bytes;
    if (!ReadInput(input, bytes)) return ecFaultyInput;
    const fusemap::TReadResult read = fusemap::ReadJedec(Text(bytes));
    for (const auto& note : read.notes) ComplainAt(input, {note.line, note.column, "nota: " + note.message});
    if (!read.ok) {
      ComplainAt(input, read.fault);
      return ecFaultyInput;
    }
    return Written(*this, fusemap::FitFuseMap(read.map, options));
  }
  if (part.empty()) return UsageFailure("falta --part (GAL16V8, GAL20V8 ou GAL22V10)");
  const catalogue::TDevice* chip = nullptr;
  if (!device.empty()) {
    if (std::string error = DeviceFrom(device, chip); !error.empty()) return UsageFailure(error);
  }
  // Stays empty when no --device was given; both remaining paths then work without a chip's shape.
  // A chip whose word count is not a power of 2 cannot be addressed by whole lines and ends the
  // run.
  std::optional<logic::TChipShape> shape;
  if (chip != nullptr) {
    shape = PartShape(*chip);
    if (!shape) {
      Complain("o " + std::string(chip->part) + " não tem um número de palavras que seja potência de 2");
      return ecUsage;
    }
  }
  logic::TNames given;
  if (!names.empty()) {
    std::string text;
    if (!ReadTextInput(names, text)) return ecFaultyInput;
    logic::TNamesResult read = logic::ReadNames(text);
    if (!read.ok) {
      ComplainAt(names, read.fault);
      return ecFaultyInput;
    }
    given = std::move(read.names);
  }
  // --from wins over the suffix: "--from bin x.pla" falls through to the image path, and "--from
  // logic" takes a file of any name.
  if (from == "logic" || (from.empty() && LogicName(input))) {
    std::string text;
    if (!ReadTextInput(input, text)) return ecFaultyInput;
    const fusemap::TFitSourceResult read =
        fusemap::ReadFitSource(text, shape, &LookUpPart, names.empty() ? nullptr : &given);
    for (const logic::TFault& note : read.source.notes) {
      ComplainAt(input, {note.line, note.column, "nota: " + note.message});
    }
    if (!read.ok) {
      // Caps the list at 20 faults, so one early mistake does not flood the terminal.
      for (std::size_t i = 0; i < read.faults.size() && i < 20; ++i) ComplainAt(input, read.faults[i]);
      return ecFaultyInput;
    }
    return Written(*this, fusemap::FitSource(read.source, options));
  }
  TImageInput image;
  image.name = input;
  image.offset = 0;
  if (std::string error = FormatFrom(from, image.from); !error.empty()) {
    return UsageFailure("--from aceita bin, ihex, srec ou logic, não " + from);
  }
  // The chip's blank byte fills gaps between records in a HEX or S-record input. Without a chip
  // there is no fill value, and the reader's complaint about a gap suggests --device.
  if (chip != nullptr) image.fill = catalogue::BlankByte(*chip);
  TBinImage bytes;
  std::uint32_t start = 0;
  formats::TFormat format{};
  if (!ReadImageInput(image, bytes, start, format)) return ecFaultyInput;
  logic::TChipShape imageShape;
  if (std::string error = logic::ShapeOfImage(bytes.size(), shape, imageShape); !error.empty()) {
    Complain(input + ": " + error);
    return ecFaultyInput;
  }
  logic::TNames lineNames;
  if (std::string error = logic::CompleteNames(given, imageShape.addressLines, imageShape.dataBits, lineNames);
      !error.empty()) {
    Complain(names + ": " + error);
    return ecFaultyInput;
  }
  // The image's lines by their names, so --pins and NOTE PINS use them.
  fusemap::TFitSource source;
  source.logic.shape = imageShape;
  source.logic.names = lineNames;
  const std::size_t size = std::size_t{1} << imageShape.addressLines;
  for (int bit = 0; bit < imageShape.dataBits; ++bit) {
    logic::TBitFunction function;
    function.given = true;
    // One bit per address, 64 to a word. Below 6 address lines size / 64 is 0, so max keeps one
    // word: 5 lines give 32 addresses in a single word.
    function.on.assign(std::max<std::size_t>(1, size / 64), 0);
    // Bit 3 set in bytes[70] sets bit 6 of word 1 in the function of D3. Addresses past the end of
    // a short image stay 0.
    for (std::size_t a = 0; a < size && a < bytes.size(); ++a) {
      if ((bytes[a] >> bit) & 1) function.on[a / 64] |= std::uint64_t{1} << (a % 64);
    }
    source.logic.bits.push_back(std::move(function));
  }
  // enables runs parallel to the bits, so it needs one entry for each; an image has no tri-state
  // conditions, hence the default values.
  source.enables.resize(source.logic.bits.size());
  return Written(*this, fusemap::FitSource(source, options));
}

} // namespace

int JedecForSimulation(const std::string& file, std::string& source, std::string* vectors) {
  TBinImage bytes;
  if (!ReadInput(file, bytes)) return ecFaultyInput;
  const fusemap::TReadResult read = fusemap::ReadJedec(Text(bytes));
  for (const auto& note : read.notes) ComplainAt(file, {note.line, note.column, "nota: " + note.message});
  if (!read.ok) {
    ComplainAt(file, read.fault);
    return ecFaultyInput;
  }
  // No part can be named on this path, so the map itself has to settle the device; if it leaves a
  // choice, the run ends with the usage code.
  const fusemap::TDeviceChoice choice = fusemap::ChooseDevice(read.map, "");
  if (choice.device == nullptr) {
    Complain(file + ": " + choice.fault);
    return ecUsage;
  }
  TSimulated simulated;
  if (!SimulatedOf(read.map, *choice.device, file, simulated)) return ecFaultyInput;
  source = simulated.source;
  if (vectors == nullptr) return ecWritten;
  // Cleared before the test below, so an empty string on success tells the caller that the map has
  // no vectors.
  vectors->clear();
  if (read.map.vectors.empty()) return ecWritten;
  // ORDER: the pins the logic knows by name, and the clock's.
  std::vector<std::pair<int, std::string>> order;
  const logic::TLogic& logic = simulated.logic;
  // Compares with any extension cut off, so pin Q0 is found when the logic lists it as Q0.d. Pins
  // that fail this test stay out of ORDER, where the simulator could not resolve them.
  const auto known = [&](const std::string& name) {
    const auto in = [&](const std::vector<std::string>& names) {
      return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.substr(0, n.find('.')) == name;
      });
    };
    return in(logic.names.address) || in(logic.names.data) ||
           std::any_of(logic.sequential.registers.begin(), logic.sequential.registers.end(),
                       [&](const logic::TRegister& r) { return r.name == name; });
  };
  // Every registered GAL and PAL here clocks its registers from pin 1.
  int clockPin = 0;
  for (const auto& [name, pin] : simulated.pins) {
    if (known(name)) order.emplace_back(pin, name);
    else if (!logic.sequential.registers.empty() && pin == 1) clockPin = pin;
  }
  // The clock is placed ahead of the rest, in a pass of its own, because the loop above may have
  // added other names before finding it.
  if (clockPin != 0) {
    for (const auto& [name, pin] : simulated.pins) {
      if (pin == clockPin) order.emplace(order.begin(), pin, name);
    }
  }
  std::string text = "ORDER:";
  for (std::size_t i = 0; i < order.size(); ++i) text += (i == 0 ? " " : ", ") + order[i].second;
  text += ";\nVECTORS:\n";
  for (const fusemap::TVector& vector : read.map.vectors) {
    for (const auto& [pin, name] : order) {
      // Pin n is character n - 1 of the vector. A vector shorter than the pin count reads as X for
      // the pins it lacks.
      const char c = static_cast<std::size_t>(pin) <= vector.pins.size()
                         ? static_cast<char>(std::toupper(static_cast<unsigned char>(vector.pins[static_cast<std::size_t>(pin - 1)])))
                         : 'X';
      // A register's name can also appear among the address lines, since its output feeds back
      // into the logic. It is observed, not driven, so it counts as an output here.
      const bool input = std::any_of(logic.names.address.begin(), logic.names.address.end(),
                                     [&](const std::string& n) { return n == name; }) &&
                         !std::any_of(logic.sequential.registers.begin(), logic.sequential.registers.end(),
                                      [&](const logic::TRegister& r) { return r.name == name; });
      // The clock becomes C, 1 or 0; an input takes 0 or 1, with L and H read as those levels and
      // the rest as X; an output keeps H, L or Z and is otherwise * for no check. With ORDER CLK,
      // A, Q the pin values C, 1, H give "C 1 H ".
      char value = '*';
      if (pin == clockPin) value = c == 'C' || c == 'K' ? 'C' : c == '1' ? '1' : '0';
      else if (input) value = c == '0' || c == '1' ? c : c == 'L' ? '0' : c == 'H' ? '1' : 'X';
      else value = c == 'H' || c == 'L' || c == 'Z' ? c : '*';
      text += value;
      text += ' ';
    }
    text += "\n";
  }
  *vectors = text;
  return ecWritten;
}

void AddJedCommand(TCommandSet& commands) {
  // The lambda's copy of the shared pointer keeps the options alive after this function returns.
  // The parser holds references to their fields and Run reads them later, so a local object would
  // be gone by then.
  auto options = std::make_shared<TJedCommand>();
  CLI::App* jed = commands.Add(
      "jed", "Grava o mapa de fusíveis (.jed) de um GAL a partir de equações, de uma imagem de "
             "PROM ou do mapa de um PAL",
      [options] { return options->Run(); });
  jed->add_option("ENTRADA", options->input,
                  "A descrição, fonte CUPL/GALasm, PLA, imagem de PROM ou .jed de PAL; - lê a "
                  "entrada padrão")
      ->type_name("")
      ->required();
  jed->add_option("--part", options->part, "O GAL: GAL16V8, GAL20V8 ou GAL22V10 (ou um nome "
                                           "equivalente, como ATF16V8B)")
      ->type_name("GAL");
  jed->add_option("--names", options->names,
                  "Os nomes das linhas (ADDRESS, DATA e FIELD de uma descrição)")
      ->type_name("ARQUIVO");
  jed->add_option("--device", options->device, "A PROM de uma imagem (veja devices): o seu formato")
      ->type_name("CHIP");
  jed->add_option("--pins", options->pins, "Pinos escolhidos: NOME:PINO,NOME:PINO...")
      ->type_name("MAPA");
  jed->add_option("--from-part", options->fromPart,
                  "A peça do .jed de entrada, quando o número de fusíveis deixa escolha (PAL16R4...)")
      ->type_name("PAL");
  jed->add_option("--from", options->from, "O formato da entrada: bin, ihex, srec ou logic")
      ->type_name("FORMATO");
  jed->add_option("--signature", options->signature, "A assinatura do GAL, até 8 caracteres")
      ->type_name("TEXTO");
  jed->add_option("--vectors", options->vectors,
                  "Vetores de teste do CUPL (.si): rodados no mapa e gravados como campos V")
      ->type_name("ARQUIVO");
  jed->add_flag("--prom-layout", options->promLayout,
                "A0... nos pinos 2, 3, ... e D0... do pino de saída mais alto para baixo");
  jed->add_flag("--info", options->info, "O relatório completo (pinos, modo, termos) na saída de erros");
  jed->add_option("-o,--output", options->output, "O arquivo .jed (não pode existir); - é a saída padrão")
      ->type_name("ARQUIVO")
      ->required();
  jed->footer(std::string(kJedRules) + "\n" + kExitCodes);
}

} // namespace prombin::cli
