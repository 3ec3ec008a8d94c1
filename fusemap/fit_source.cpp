// A source read for fitting. The logic reader holds 8 data bits, as a PROM
// has; a GAL has up to 10 outputs and output enables. So a source with pins is
// read in passes of 8 outputs each, every pass naming the same input lines,
// with each .OE equation read as an output of its own; the passes' bits are
// then put together. Nothing of the reader's PROM behaviour changes.

#include "fusemap/fit_model.h"

#include "logic/machines.h"
#include "logic/parse.h"
#include "logic/resolve.h"

#include <algorithm>
#include <map>

namespace prombin::fusemap {

namespace {

using namespace logic::detail;

constexpr std::string_view kEnableMark = ":OE"; // no source's name holds ':'

// A GAL named by a device line is no PROM: the lines come from the pins.
logic::TChipLookup PromsOnly(const logic::TChipLookup& lookup) {
  return [lookup](std::string_view part) -> std::optional<logic::TChipShape> {
    if (FindDevice(part) != nullptr || !lookup) return std::nullopt;
    return lookup(part);
  };
}

// ReadDescription's steps on a parsed text of our own making.
logic::TReadResult ReadParsed(std::string_view text, TParsed parsed, const logic::TChipLookup& lookup,
                              const logic::TNames& names) {
  logic::TReadResult result;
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

TFitSourceResult Failed(const logic::TReadResult& read) {
  TFitSourceResult result;
  result.fault = read.fault;
  result.faults = read.faults;
  return result;
}

TFitSourceResult FromLogic(logic::TReadResult read) {
  if (!read.ok) return Failed(read);
  TFitSourceResult result;
  result.ok = true;
  result.source.logic = std::move(read.logic);
  result.source.activeLow = std::move(read.activeLow);
  result.source.enables.resize(result.source.logic.bits.size());
  result.source.notes = std::move(read.notes);
  return result;
}

} // namespace

TFitSourceResult ReadFitSource(std::string_view text, const std::optional<logic::TChipShape>& device,
                               const logic::TChipLookup& lookup, const logic::TNames* names) {
  const logic::TChipLookup proms = PromsOnly(lookup);
  if (logic::LooksLikePla(text)) return FromLogic(logic::ReadPla(text, device));
  TParsed parsed;
  TFaults faults;
  if (!ParseText(text, parsed, faults) || parsed.pins.empty() || device || names != nullptr) {
    TFitSourceResult result = FromLogic(logic::ReadDescription(text, device, proms, names));
    if (result.ok) {
      for (const logic::detail::TPin& pin : parsed.pins) result.source.pins.push_back({pin.name.text, pin.number});
      if (parsed.device) result.source.device = parsed.device->text;
    }
    return result;
  }
  if (parsed.microcode) {
    TFitSourceResult result;
    result.fault = {0, 0, "um bloco MICROCODE não cabe num GAL"};
    result.faults = {result.fault};
    return result;
  }

  // The outputs in pin order, then each enable after them.
  std::set<std::string, std::less<>> driven, registered;
  std::map<std::string, std::size_t, std::less<>> enableOf;
  for (TEquation& equation : parsed.equations) {
    const TRole role = RoleOf(equation, parsed.dialect);
    if (role == TRole::roValue || role == TRole::roRegistered) driven.insert(equation.target.text);
  }
  MachineOutputs(parsed, driven, &registered);
  std::vector<logic::detail::TPin> pins = parsed.pins;
  std::stable_sort(pins.begin(), pins.end(),
                   [](const logic::detail::TPin& a, const logic::detail::TPin& b) { return a.number < b.number; });
  std::vector<std::string> outputs;
  for (const logic::detail::TPin& pin : pins) {
    if (driven.contains(pin.name.text)) outputs.push_back(pin.name.text);
  }
  const std::size_t values = outputs.size();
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

  TFitSourceResult result;
  TFitSource& source = result.source;
  logic::TLogic& logic = source.logic;
  source.enables.resize(values);
  source.activeLow.assign(values, false);
  for (const logic::detail::TPin& pin : parsed.pins) source.pins.push_back({pin.name.text, pin.number});
  if (parsed.device) source.device = parsed.device->text;
  std::vector<std::string> addressNames;
  const std::size_t passes = std::max<std::size_t>(1, (outputs.size() + 7) / 8);
  for (std::size_t pass = 0; pass < passes; ++pass) {
    logic::TNames chunk;
    const std::size_t first = pass * 8;
    for (std::size_t i = first; i < std::min(outputs.size(), first + 8); ++i) chunk.data.push_back(outputs[i]);
    chunk.address = addressNames; // the first pass finds them, the others take them
    logic::TReadResult read = ReadParsed(text, parsed, proms, chunk);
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
      for (logic::TFault& note : read.notes) {
        const bool otherPass = std::any_of(outputs.begin() + static_cast<std::ptrdiff_t>(chunk.data.size()),
                                           outputs.end(), [&](const std::string& name) {
                                             return note.message.starts_with(name + " ");
                                           });
        if (!otherPass && note.message.find(kEnableMark) == std::string::npos) {
          source.notes.push_back(std::move(note));
        }
      }
    }
    for (std::size_t b = 0; b < chunk.data.size(); ++b) {
      const std::size_t index = first + b;
      if (index < values) {
        logic.bits[index] = std::move(read.logic.bits[b]);
        logic.names.data[index] = read.logic.names.data[b];
        source.activeLow[index] = b < read.activeLow.size() && read.activeLow[b];
      } else {
        source.enables[enableOf.at(outputs[index])] = std::move(read.logic.bits[b]);
      }
    }
    for (logic::TRegister reg : read.logic.sequential.registers) {
      reg.dataBit += static_cast<int>(first);
      if (reg.dataBit < static_cast<int>(values)) logic.sequential.registers.push_back(std::move(reg));
    }
  }
  if (values > 8) {
    source.notes.push_back({0, 0, std::to_string(values) + " saídas lidas em " +
                                      std::to_string(passes) + " passadas de até 8"});
  }
  result.ok = true;
  return result;
}

TFitResult FitSource(const TFitSource& source, const TFitOptions& options) {
  detail::TFitProblem problem = detail::ProblemOfLogic(source.logic, source.activeLow);
  // A source written for another GAL numbers its pins for that one.
  const TDevice* own = source.device.empty() ? nullptr : FindDevice(source.device);
  const TDevice* target = FindDevice(options.part);
  const bool pinsApply = own == nullptr || target == nullptr || own->pins == target->pins;
  if (!pinsApply && !source.pins.empty()) {
    problem.notes.push_back("os números de pino do " + std::string(own->name) +
                            " ficam de fora: o " + std::string(target->name) + " tem outra pinagem");
  }
  const auto pinOf = [&](const std::string& name) {
    if (!pinsApply) return 0;
    for (const TPinName& pin : source.pins) {
      if (pin.name == name) return pin.pin;
    }
    return 0;
  };
  for (std::size_t line = 0; line < problem.lineNames.size(); ++line) {
    problem.linePins[line] = pinOf(problem.lineNames[line]);
  }
  std::size_t index = 0;
  for (std::size_t bit = 0; bit < source.logic.bits.size(); ++bit) {
    if (!source.logic.bits[bit].given) continue;
    detail::TFitOutput& output = problem.outputs[index++];
    output.pin = pinOf(output.name);
    if (bit < source.enables.size() && source.enables[bit] && source.enables[bit]->given) {
      output.enable = source.enables[bit]->on;
      output.enable->resize(output.on.size(), 0);
    }
  }
  if (pinsApply) {
    for (const TPinName& pin : source.pins) problem.otherPins.push_back(pin);
  }
  return detail::Fit(problem, options);
}

} // namespace prombin::fusemap
