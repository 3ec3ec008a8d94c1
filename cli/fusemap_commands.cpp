// A JEDEC fuse map (.jed) as the input of info, equations and logic: its facts,
// its equations as a GALasm or CUPL source, the image of a combinational part.

#include "cli/fusemap_commands.h"

#include "cli/command_line.h"

#include "fusemap/fusemap.h"
#include "logic/logic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace prombin::cli {

namespace {

// Turns a JEDEC fuse map into a printed report, an equation source or a memory image. Load is the
// common first step: it reads the bytes, parses them, picks the device and decodes the fuses into
// a TLoaded, and the three consumers go on from there. RunJedecInfo alone accepts a map that
// parses but does not decode; JedecImage and RunJedecEquations stop at that fault. Exit codes
// carry the outcome throughout: whatever returns a code other than ecWritten has already
// complained, so callers just pass it up.
void ComplainAt(const std::string& file, const fusemap::TFault& fault) {
  cli::ComplainAt(file, fault.line, fault.column, fault.message);
}

// Pads to four upper-case digits, 47 giving 002F. A 16-bit value never needs a fifth, so s holds
// the digits and the closing zero with room to spare.
std::string Hex4(std::uint16_t v) {
  char s[8];
  std::snprintf(s, sizeof s, "%04X", static_cast<unsigned>(v));
  return s;
}

// The map read and decoded; an exit code after the complaint otherwise.
struct TLoaded {
  // Kept beside the decoding because RunJedecEquations decodes the same fuses a second time once
  // it has names for the pins.
  fusemap::TFuseMap map;
  fusemap::TDecoded decoded;
};

// undecoded, when given, takes a decoding fault (the map and its part still
// loaded) in place of the complaint.
int Load(const std::string& file, const std::string& part, const std::vector<std::string>* names,
         TLoaded& loaded, std::string* undecoded = nullptr) {
  TBinImage bytes;
  if (!ReadInput(file, bytes)) return ecFaultyInput;
  fusemap::TReadResult read =
      fusemap::ReadJedec(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The notes come out before read.ok is tested, so what the reader remarked on its way to a fault
  // is still shown.
  for (const auto& note : read.notes)
    ComplainAt(file, {note.line, note.column, "nota: " + note.message});
  if (!read.ok) {
    ComplainAt(file, read.fault);
    return ecFaultyInput;
  }
  fusemap::TDeviceChoice choice = fusemap::ChooseDevice(read.map, part);
  if (!choice.note.empty()) Complain(file + ": nota: " + choice.note);
  // No device means that the map and part together did not settle on one. This gives the usage
  // code rather than the faulty-input one, since --part is what the user can change.
  if (choice.device == nullptr) {
    Complain(file + ": " + choice.fault);
    return ecUsage;
  }
  fusemap::TDecodeResult decoded = fusemap::Decode(read.map, *choice.device, names);
  // Returns ecWritten although nothing was decoded: only the map and the device pointer are filled
  // in, while mode, signature and pins keep their initial values. The caller must therefore test
  // whether undecoded holds text before it relies on them.
  if (!decoded.ok && undecoded != nullptr) {
    *undecoded = decoded.fault;
    loaded.map = std::move(read.map);
    loaded.decoded.device = choice.device;
    return ecWritten;
  }
  if (!decoded.ok) {
    Complain(file + ": " + decoded.fault);
    return ecFaultyInput;
  }
  for (const auto& note : decoded.decoded.notes) Complain(file + ": nota: " + note.message);
  loaded.map = std::move(read.map);
  loaded.decoded = std::move(decoded.decoded);
  return ecWritten;
}

// A transmission sum runs over the characters of the file, so converting its line ends changes the
// sum. The two RightAs states name that case apart from a wrong sum, and show what the text as it
// stands gives.
std::string ChecksumText(const fusemap::TChecksum& c) {
  using S = fusemap::TChecksumState;
  switch (c.state) {
  case S::csAbsent: return "não dada";
  case S::csDisabled: return "0000 (desligada)";
  case S::csRight: return c.text + " certa";
  case S::csRightAsLf:
    return c.text + " certa se CR LF for lido como LF (o texto dá " + Hex4(c.computed) + ")";
  case S::csRightAsCrLf:
    return c.text + " certa se LF for lido como CR LF (o texto dá " + Hex4(c.computed) + ")";
  case S::csWrong:
    return c.text + " errada: o arquivo diz " + c.text + ", o cálculo dá " + Hex4(c.computed);
  }
  return "";
}

// Ground is pin 10 on a 20-pin part and pin 12 on a 24-pin one, so these two numbers tell GND from
// VCC without the device at hand. An output builds its text in parts, such as "saída registrada,
// ativa em baixo, tri-state".
std::string RoleText(const fusemap::TPin& p) {
  using R = fusemap::TPinRole;
  switch (p.role) {
  case R::prUnused: return "sem uso";
  case R::prPower: return p.pin == 10 || p.pin == 12 ? "GND" : "VCC";
  case R::prInput: return "entrada";
  case R::prClock: return p.alsoInput ? "relógio e entrada" : "relógio";
  case R::prOutputEnable: return "/OE das saídas registradas";
  case R::prOutput: {
    std::string s = std::string("saída ") + (p.registered ? "registrada" : "combinacional") +
                    ", ativa em " + (p.activeHigh ? "alto" : "baixo");
    if (p.tristate) s += ", tri-state";
    if (p.feedback) s += ", realimentada";
    return s;
  }
  }
  return "";
}

// The pin of each name, matched to the decoded pins' names (NOTE PINS or the
// default I2, O19 ...); false after the complaint.
bool PinsOfNames(const std::string& namesFile, const std::vector<std::string>& wanted,
                 const fusemap::TDecoded& decoded, std::vector<int>& pins) {
  for (const auto& name : wanted) {
    int found = 0;
    for (const auto& p : decoded.pins) {
      std::string own = p.name.empty()
                            ? (p.role == fusemap::TPinRole::prOutput ? "O" : "I") + std::to_string(p.pin)
                            : p.name;
      if (own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
          }))
        found = p.pin;
    }
    // Pins count from 1, which leaves 0 free to mean that nothing matched. Since each name adds
    // exactly one pin, pins[i] belongs to wanted[i], and that order later decides the address and
    // data lines.
    if (found == 0) {
      Complain(namesFile + ": " + name +
               " não é o nome de um pino do mapa (NOTE PINS, ou I<pino>/O<pino>)");
      return false;
    }
    pins.push_back(found);
  }
  return true;
}

bool ReadNamesFile(const std::string& file, logic::TNames& names) {
  std::string text;
  if (!ReadTextInput(file, text)) return false;
  logic::TNamesResult read = logic::ReadNames(text);
  if (!read.ok) {
    ComplainAt(file, read.fault);
    return false;
  }
  // The caller's names change only here, after a good read; a failure leaves them as they were.
  names = std::move(read.names);
  return true;
}

} // namespace

void AddPartOption(CLI::App* command, std::string& part) {
  command
      ->add_option("--part", part,
                   "A peça de um mapa .jed (GAL16V8, PAL16R4, ...), quando o número de fusíveis "
                   "deixa escolha")
      ->type_name("PEÇA");
}

bool JedecName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (auto& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".jed" || suffix == ".gdj"; // .GDJ: National's EQN2JED
}

int RunJedecInfo(const std::string& file, const std::string& part) {
  TLoaded l;
  std::string undecoded; // the file's facts are shown even so
  // Passing undecoded makes Load succeed on a map that does not decode, so each line below that
  // needs the decoding first checks that this text is empty.
  if (const int code = Load(file, part, nullptr, l, &undecoded); code != ecWritten) return code;
  const auto& d = l.decoded;
  const auto& m = l.map;
  const std::string mode = undecoded.empty() ? ", modo " + std::string(fusemap::ModeName(d.mode)) : "";
  std::string t = file + ": " + std::string(d.device->name) + mode + ", " + std::to_string(m.fuses.size()) +
                  " fusíveis" + (m.qf ? "" : " (sem QF)") + "\n";
  // ChecksumText says just that an absent sum was not given; for the fuses the computed value is
  // worth adding, as it is what the file's C field would hold.
  t += "  soma dos fusíveis: " +
       (m.fuseChecksum.state == fusemap::TChecksumState::csAbsent
            ? "não dada (calculada " + Hex4(m.fuseChecksum.computed) + ")"
            : ChecksumText(m.fuseChecksum)) +
       "\n";
  t += "  soma de transmissão: " + ChecksumText(m.transmission) + "\n";
  if (d.device->signatureBase >= 0 && undecoded.empty()) t += "  assinatura: \"" + d.signature + "\"\n";
  t += std::string("  segurança: ") + (m.security ? (*m.security ? "G1 (ligada)" : "G0") : "não dada") +
       "\n";
  // Vectors the reader counted but did not keep are added, so the figure is the file's total and
  // not the size of the list.
  if (!m.vectors.empty()) t += "  vetores: " + std::to_string(m.vectors.size() + m.vectorsDropped) + "\n";
  // The file's own notes (NOTE PINS is the pins' names below).
  std::size_t shown = 0;
  for (const auto& n : m.notes) {
    if (n.rfind("NOTE PINS", 0) == 0 || n.rfind("N NOTE PINS", 0) == 0) continue;
    // Prints at most 20 notes. The pre-increment counts only those that passed the NOTE PINS test
    // above, so pin names do not use up the allowance.
    if (++shown > 20) break;
    t += "  nota do arquivo: " + n + "\n";
  }
  for (const auto& p : d.pins) {
    char head[16];
    std::snprintf(head, sizeof head, "  pino %2d ", p.pin);
    std::string name = p.name.empty() ? "" : p.name + ": ";
    t += head + name + RoleText(p) + "\n";
  }
  // The facts go out first and the decoding fault follows, with the faulty-input code, so a script
  // still sees the failure after a full report.
  if (const int code = Print(t); code != ecWritten) return code;
  if (undecoded.empty()) return ecWritten;
  Complain(file + ": " + undecoded);
  return ecFaultyInput;
}

int RunJedecEquations(const std::string& file, const std::string& part, const std::string& style,
                      const std::string& namesFile) {
  fusemap::TSourceStyle s = fusemap::TSourceStyle::ssGalasm;
  if (style == "cupl")
    s = fusemap::TSourceStyle::ssCupl;
  else if (style != "galasm" && style != "palasm")
    return UsageFailure("--style aceita galasm ou cupl, não " + style);
  TLoaded l;
  if (!namesFile.empty()) {
    // ADDRESS names the map's inputs in pin order, DATA its outputs: the lines logic makes A0... and D0....
    logic::TNames given;
    if (!ReadNamesFile(namesFile, given)) return ecFaultyInput;
    if (const int code = Load(file, part, nullptr, l); code != ecWritten) return code;
    std::vector<int> inputs, outputs;
    // A clock pin counts as an input only when the logic also reads it. A pure clock gets no
    // ADDRESS name, and the names after it move up to the next input.
    for (const auto& p : l.decoded.pins) {
      if (p.role == fusemap::TPinRole::prOutput)
        outputs.push_back(p.pin);
      else if (p.role == fusemap::TPinRole::prInput ||
               (p.role == fusemap::TPinRole::prClock && p.alsoInput))
        inputs.push_back(p.pin);
    }
    // Indexed by pin number with slot 0 unused, which needs decoded.pins to have as many entries
    // as the highest pin number: 20 pins give slots 0 to 20.
    std::vector<std::string> byPin(l.decoded.pins.size() + 1);
    for (std::size_t i = 0; i < inputs.size() && i < given.address.size(); ++i)
      byPin[static_cast<std::size_t>(inputs[i])] = given.address[i];
    for (std::size_t i = 0; i < outputs.size() && i < given.data.size(); ++i)
      byPin[static_cast<std::size_t>(outputs[i])] = given.data[i];
    // The loops above stop at the shorter list, so surplus names have done no harm by this point;
    // they are refused here with both counts. Fewer names than pins is fine.
    if (given.address.size() > inputs.size() || given.data.size() > outputs.size()) {
      Complain(namesFile + ": mais nomes que as " + std::to_string(inputs.size()) + " entradas e " +
               std::to_string(outputs.size()) + " saídas do mapa");
      return ecFaultyInput;
    }
    // Pins the names file did not reach keep the name they already had, otherwise the second
    // decoding would see them as blank.
    for (const auto& p : l.decoded.pins)
      if (byPin[static_cast<std::size_t>(p.pin)].empty()) byPin[static_cast<std::size_t>(p.pin)] = p.name;
    // Decoded again under the names; only what the names add is said.
    fusemap::TDecodeResult named = fusemap::Decode(l.map, *l.decoded.device, &byPin);
    for (const auto& note : named.decoded.notes) {
      const auto& said = l.decoded.notes;
      if (std::none_of(said.begin(), said.end(),
                       [&](const fusemap::TFault& f) { return f.message == note.message; }))
        Complain(file + ": nota: " + note.message);
    }
    l.decoded = std::move(named.decoded);
  } else if (const int code = Load(file, part, nullptr, l); code != ecWritten) {
    return code;
  }
  return Print(fusemap::WriteSource(l.decoded, s));
}

int JedecImage(const std::string& file, const std::string& part, const std::string& namesFile,
               TBinImage& image, int& dataBits, const std::string& afterFault) {
  TLoaded l;
  if (const int code = Load(file, part, nullptr, l); code != ecWritten) return code;
  std::vector<int> address, data;
  bool named = !namesFile.empty();
  if (named) {
    logic::TNames given;
    if (!ReadNamesFile(namesFile, given)) return ecFaultyInput;
    if (!PinsOfNames(namesFile, given.address, l.decoded, address) ||
        !PinsOfNames(namesFile, given.data, l.decoded, data))
      return ecFaultyInput;
  }
  // Null lists leave the choice of lines to ImageOfMap; with a names file, its order of ADDRESS
  // and DATA fixes which pin is A0, D0 and so on.
  fusemap::TImageOfMap made =
      fusemap::ImageOfMap(l.decoded, named ? &address : nullptr, named ? &data : nullptr);
  if (!made.ok) {
    Complain(file + ": " + made.fault + afterFault);
    return ecFaultyInput;
  }
  for (const auto& note : made.notes) Complain(file + ": nota: " + note);
  // Builds the line-to-pin table that tells the user how to read the image, as in " A0:2 A1:3
  // D0:19".
  std::string lines;
  for (std::size_t i = 0; i < made.inputPins.size(); ++i)
    lines += " A" + std::to_string(i) + ":" + std::to_string(made.inputPins[i]);
  for (std::size_t b = 0; b < made.outputPins.size(); ++b)
    lines += " D" + std::to_string(b) + ":" + std::to_string(made.outputPins[b]);
  Complain(file + ": linhas (linha:pino):" + lines);
  image.assign(made.image.begin(), made.image.end());
  dataBits = static_cast<int>(made.outputPins.size());
  return ecWritten;
}

int RunJedecLogic(const std::string& file, const std::string& part, const std::string& namesFile,
                  const TBuildRequest& build) {
  // Tested before any reading, so a refused output costs no work and prints no notes about the
  // map.
  if (RefuseTerminal(build.output)) return ecUsage;
  TBinImage image;
  int dataBits = 0;
  if (const int code = JedecImage(file, part, namesFile, image, dataBits, "; nada foi escrito");
      code != ecWritten)
    return code;
  return WriteImage(build, std::move(image));
}

} // namespace prombin::cli
