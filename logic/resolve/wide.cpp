// A GAL's source read in passes of 8 outputs (see logic/wide.h).

#include "logic/wide.h"

#include "logic/description/parse.h"
#include "logic/resolve/machines.h"
#include "logic/resolve/resolve.h"

#include <algorithm>
#include <map>

namespace prombin::logic {

namespace {

using namespace detail;

constexpr std::string_view kEnableMark = ":OE"; // no source's name holds ':'

// ReadDescription's steps on a parsed text of our own making.
TReadResult ReadParsed(std::string_view text, TParsed parsed, const TChipLookup& lookup,
                              const TNames& names) {
  TReadResult result;
  TFaults faults;
  result.notes = parsed.notes;
  TResolution resolution(text, parsed, result, faults);
  if (ResolveLines(resolution, std::nullopt, lookup, &names)) {
    ResolveEquations(resolution);
    ResolveMachines(resolution);
  }
  result.faultCount = faults.Count();
  result.faults = faults.Take();
  result.ok = result.faults.empty();
  if (!result.ok) result.fault = result.faults.front();
  return result;
}

TWideRead Failed(const TReadResult& read) {
  TWideRead result;
  result.fault = read.fault;
  result.faults = read.faults;
  return result;
}

TWideRead FromLogic(TReadResult read) {
  if (!read.ok) return Failed(read);
  TWideRead result;
  result.ok = true;
  result.logic = std::move(read.logic);
  result.activeLow = std::move(read.activeLow);
  result.enables.resize(result.logic.bits.size());
  result.notes = std::move(read.notes);
  return result;
}

constexpr std::string_view kResetMark = ":AR";
constexpr std::string_view kPresetMark = ":SP";

enum class TArSp { asNone, asReset, asPreset };

// A 22V10's reset or preset equation the pins' reading takes as a function:
// GALasm's AR and SP, CUPL's NAME.sp, and a NAME.ar that is more than one
// input's name (that one stays the registers' reset line, as for a PROM).
TArSp ResetOrPreset(const TEquation& equation, TDialect dialect) {
  if (dialect == TDialect::dlGalasm && equation.extension.empty()) {
    if (equation.target.text == "AR") return TArSp::asReset;
    if (equation.target.text == "SP") return TArSp::asPreset;
    return TArSp::asNone;
  }
  if (dialect != TDialect::dlCupl) return TArSp::asNone;
  if (equation.extension == "SP") return TArSp::asPreset;
  if (equation.extension != "AR" && equation.extension != "ARST") return TArSp::asNone;
  const std::vector<TNode>& nodes = equation.expression.nodes;
  const bool single = !nodes.empty() && nodes[0].kind == TNodeKind::nkName &&
                      (nodes.size() == 1 || (nodes.size() == 2 && nodes[1].kind == TNodeKind::nkNot));
  return single ? TArSp::asNone : TArSp::asReset;
}

// Equations a PROM has no use for but a GAL would (a preset, a clock term,
// GALasm's AR and SP): the reader passes over them with a note, which for a
// GAL would lose them without a word; here each is a fault, but for the
// reset and preset when the pins' reading takes them.
bool RefuseIgnored(const TParsed& parsed, TWideRead& result, bool takesArSp) {
  for (const TEquation& equation : parsed.equations) {
    if (RoleOf(equation, parsed.dialect) != TRole::roIgnored) continue;
    if (takesArSp && ResetOrPreset(equation, parsed.dialect) != TArSp::asNone) continue;
    const std::string name = equation.target.text + (equation.extension.empty() ? "" : ".") +
                             equation.extension;
    result.faults.push_back(At(equation.target.where,
                               name + ": jed não grava esta equação num GAL (grava NOME.d, "
                                      "NOME.oe, NOME.ar e NOME.sp; no GALasm, AR e SP)"));
  }
  if (result.faults.empty()) return true;
  result.ok = false;
  result.fault = result.faults.front();
  return false;
}

// The outputs in pin order, then each enable after them; values is how many are outputs.
std::vector<std::string> OrderOutputs(TParsed& parsed, std::map<std::string, std::size_t, std::less<>>& enableOf,
                                      std::size_t& values) {
  std::set<std::string, std::less<>> driven, registered;
  for (TEquation& equation : parsed.equations) {
    const TRole role = RoleOf(equation, parsed.dialect);
    if (role == TRole::roValue || role == TRole::roRegistered) driven.insert(equation.target.text);
  }
  MachineOutputs(parsed, driven, &registered);
  std::vector<detail::TPin> pins = parsed.pins;
  std::stable_sort(pins.begin(), pins.end(),
                   [](const TPin& a, const TPin& b) { return a.number < b.number; });
  std::vector<std::string> outputs;
  for (const TPin& pin : pins) {
    if (driven.contains(pin.name.text)) outputs.push_back(pin.name.text);
  }
  values = outputs.size();
  for (TEquation& equation : parsed.equations) {
    if (RoleOf(equation, parsed.dialect) != TRole::roEnable) continue;
    const auto output = std::find(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(values),
                                  equation.target.text);
    if (output == outputs.begin() + static_cast<std::ptrdiff_t>(values)) continue; // noted by the reader
    const std::string name = equation.target.text + std::string(kEnableMark);
    if (enableOf.contains(name)) continue; // a second one: the reader says so
    enableOf.emplace(name, static_cast<std::size_t>(output - outputs.begin()));
    equation.target.text = name;
    equation.extension.clear();
    outputs.push_back(name);
  }
  return outputs;
}

struct TArSpOutput {
  bool preset = false;
  TWhere where;
};

// The reset and preset after them: one of each for all registers. False, with the fault, on a second one.
bool AddResetsAndPresets(TParsed& parsed, std::vector<std::string>& outputs,
                         std::map<std::string, TArSpOutput, std::less<>>& arspOf, TWideRead& failed) {
  for (TEquation& equation : parsed.equations) {
    const TArSp kind = ResetOrPreset(equation, parsed.dialect);
    if (kind == TArSp::asNone) continue;
    const std::string name =
        equation.target.text + std::string(kind == TArSp::asReset ? kResetMark : kPresetMark);
    if (arspOf.contains(name)) {
      failed.fault = At(equation.target.where, "segunda equação para " + equation.target.text +
                                                   (equation.extension.empty() ? "" : ".") +
                                                   equation.extension);
      failed.faults = {failed.fault};
      return false;
    }
    arspOf.emplace(name, TArSpOutput{kind == TArSp::asPreset, equation.target.where});
    equation.target.text = name;
    equation.extension.clear();
    outputs.push_back(name);
  }
  return true;
}

} // namespace

TWideRead ReadWide(std::string_view text, const std::optional<TChipShape>& device,
                   const TChipLookup& lookup, const TNames* names) {
  const TChipLookup& proms = lookup;
  if (LooksLikePla(text)) return FromLogic(ReadPla(text, device));
  TParsed parsed;
  TFaults faults;
  if (!ParseText(text, parsed, faults) || parsed.pins.empty() || device || names != nullptr) {
    TWideRead result = FromLogic(ReadDescription(text, device, proms, names));
    if (result.ok && !RefuseIgnored(parsed, result, false)) return result;
    if (result.ok) {
      for (const TPin& pin : parsed.pins) result.pins.push_back({pin.name.text, pin.number});
      if (parsed.device) result.device = parsed.device->text;
      result.signature = parsed.signature;
    }
    return result;
  }
  if (TWideRead refused; !RefuseIgnored(parsed, refused, true)) return refused;
  if (parsed.microcode) {
    TWideRead result;
    result.fault = {0, 0, "um bloco MICROCODE não cabe num GAL"};
    result.faults = {result.fault};
    return result;
  }

  std::map<std::string, std::size_t, std::less<>> enableOf;
  std::size_t values = 0;
  std::vector<std::string> outputs = OrderOutputs(parsed, enableOf, values);
  std::map<std::string, TArSpOutput, std::less<>> arspOf;
  if (TWideRead failed; !AddResetsAndPresets(parsed, outputs, arspOf, failed)) return failed;

  TWideRead result;
  TLogic& logic = result.logic;
  result.enables.resize(values);
  result.activeLow.assign(values, false);
  for (const TPin& pin : parsed.pins) result.pins.push_back({pin.name.text, pin.number});
  if (parsed.device) result.device = parsed.device->text;
  result.signature = parsed.signature;
  std::vector<std::string> addressNames;
  const std::size_t passes = std::max<std::size_t>(1, (outputs.size() + 7) / 8);
  for (std::size_t pass = 0; pass < passes; ++pass) {
    TNames chunk;
    const std::size_t first = pass * 8;
    for (std::size_t i = first; i < std::min(outputs.size(), first + 8); ++i) chunk.data.push_back(outputs[i]);
    chunk.address = addressNames; // the first pass finds them, the others take them
    TReadResult read = ReadParsed(text, parsed, proms, chunk);
    if (!read.ok) return Failed(read);
    if (pass == 0) {
      addressNames = read.logic.names.address;
      logic.shape = read.logic.shape;
      logic.shape.dataBits = static_cast<int>(values);
      logic.names.address = read.logic.names.address;
      logic.names.fields = read.logic.names.fields;
      logic.sequential = read.logic.sequential;
      logic.sequential.registers.clear();
      logic.bits.resize(values);
      logic.names.data.resize(values);
      for (TFault& note : read.notes) {
        const bool otherPass = std::any_of(outputs.begin() + static_cast<std::ptrdiff_t>(chunk.data.size()),
                                           outputs.end(), [&](const std::string& name) {
                                             return note.message.starts_with(name + " ");
                                           });
        if (!otherPass && note.message.find(kEnableMark) == std::string::npos &&
            note.message.find(kResetMark) == std::string::npos &&
            note.message.find(kPresetMark) == std::string::npos) {
          result.notes.push_back(std::move(note));
        }
      }
    }
    for (std::size_t b = 0; b < chunk.data.size(); ++b) {
      const std::size_t index = first + b;
      if (index < values) {
        logic.bits[index] = std::move(read.logic.bits[b]);
        logic.names.data[index] = read.logic.names.data[b];
        result.activeLow[index] = b < read.activeLow.size() && read.activeLow[b];
      } else if (const auto arsp = arspOf.find(outputs[index]); arsp != arspOf.end()) {
        std::optional<TBitFunction>& slot = arsp->second.preset ? result.preset : result.reset;
        if (slot && slot->on != read.logic.bits[b].on) {
          TWideRead failed;
          failed.fault = At(arsp->second.where,
                            outputs[index].substr(0, outputs[index].find(':')) +
                                (arsp->second.preset ? ".sp" : ".ar") +
                                ": um GAL22V10 tem um só " + (arsp->second.preset ? "preset" : "reset") +
                                " para todos os registradores, e este difere do primeiro");
          failed.faults = {failed.fault};
          return failed;
        }
        slot = std::move(read.logic.bits[b]);
      } else {
        result.enables[enableOf.at(outputs[index])] = std::move(read.logic.bits[b]);
      }
    }
    for (TRegister reg : read.logic.sequential.registers) {
      reg.dataBit += static_cast<int>(first);
      if (reg.dataBit < static_cast<int>(values)) logic.sequential.registers.push_back(std::move(reg));
    }
  }
  if (result.reset && !logic.sequential.resetInput.empty()) {
    result.fault = {0, 0, "um GAL22V10 tem um só reset: " + logic.sequential.resetInput +
                              " e uma equação de reset a mais"};
    result.faults = {result.fault};
    return result;
  }
  if (values > 8) {
    result.notes.push_back({0, 0, std::to_string(values) + " saídas lidas em " +
                                      std::to_string(passes) + " passadas de até 8"});
  }
  result.ok = true;
  return result;
}


} // namespace prombin::logic
