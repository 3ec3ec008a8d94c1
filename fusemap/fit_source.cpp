// A source read for fitting (through logic's wide reader: up to 10 outputs
// with their enables), and fitted with its pins, enables and polarities.

#include "fusemap/fit_model.h"

#include "logic/wide.h"

#include <algorithm>
#include <cctype>

namespace prombin::fusemap {

namespace {

// A GAL named by a device line is no PROM: the lines come from the pins.
logic::TChipLookup PromsOnly(const logic::TChipLookup& lookup) {
  return [lookup](std::string_view part) -> std::optional<logic::TChipShape> {
    if (FindDevice(part) != nullptr || !lookup) return std::nullopt;
    return lookup(part);
  };
}

// The part a source names: GALasm's "GAL16V8", or CUPL's "g16v8", "g22v10", "p16l8".
const TDevice* OwnDevice(const std::string& name) {
  if (name.empty()) return nullptr;
  if (const TDevice* device = FindDevice(name)) return device;
  if (name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (kind == 'g') return FindDevice("GAL" + name.substr(1));
    if (kind == 'p') return FindDevice("PAL" + name.substr(1));
  }
  return nullptr;
}

} // namespace

TFitSourceResult ReadFitSource(std::string_view text, const std::optional<logic::TChipShape>& device,
                               const logic::TChipLookup& lookup, const logic::TNames* names) {
  logic::TWideRead read = logic::ReadWide(text, device, PromsOnly(lookup), names);
  TFitSourceResult result;
  result.ok = read.ok;
  result.fault = std::move(read.fault);
  result.faults = std::move(read.faults);
  TFitSource& source = result.source;
  source.notes = std::move(read.notes);
  if (!read.ok) return result;
  source.logic = std::move(read.logic);
  source.activeLow = std::move(read.activeLow);
  source.enables = std::move(read.enables);
  for (auto& [name, pin] : read.pins) source.pins.push_back({std::move(name), pin});
  source.device = std::move(read.device);
  return result;
}

TFitResult FitSource(const TFitSource& source, const TFitOptions& options) {
  detail::TFitProblem problem = detail::ProblemOfLogic(source.logic, source.activeLow);
  // A source written for another GAL numbers its pins for that one.
  const TDevice* own = OwnDevice(source.device);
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
