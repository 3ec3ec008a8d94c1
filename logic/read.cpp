// The one door for every text: a description or a PLA read and resolved into
// bits, or a description's names alone.

#include "logic/description/parse.h"
#include "logic/logic.h"
#include "logic/microcode/block.h"
#include "logic/model/program.h"
#include "logic/resolve/machines.h"
#include "logic/resolve/resolve.h"

#include <algorithm>

namespace prombin::logic {

using namespace detail;

TReadResult ReadDescription(std::string_view text, const std::optional<TChipShape>& device,
                            const TChipLookup& lookup, const TNames* names) {
  TReadResult result;
  TParsed parsed;
  TFaults faults;
  (void)ParseText(text, parsed, faults);
  result.notes = std::move(parsed.notes);
  if (const std::optional<TName>& part = parsed.chip ? parsed.chip : parsed.device;
      part && (parsed.chip || (lookup && lookup(part->text)))) {
    result.chipLine = TChipLine{part->where.line, part->where.column, part->text};
  }
  TResolution resolution(text, parsed, result, faults);
  if (ResolveLines(resolution, device, lookup, names)) {
    ResolveEquations(resolution);
    ResolveMachines(resolution);
  }
  ResolveMicrocode(parsed, result, faults);
  std::stable_sort(result.notes.begin(), result.notes.end(), [](const TFault& a, const TFault& b) {
    return std::pair(a.line, a.column) < std::pair(b.line, b.column);
  });
  result.faultCount = faults.Count();
  result.faults = faults.Take();
  if (result.faults.empty()) {
    result.fault = {};
    result.ok = true;
  } else {
    result.fault = result.faults.front();
    result.logic.bits.clear();
  }
  return result;
}

TNamesResult ReadNames(std::string_view text) {
  TNamesResult result;
  TParsed parsed;
  TFaults faults;
  const auto first = [&] {
    result.fault = faults.Take().front();
    return result;
  };
  if (!ParseText(text, parsed, faults)) return first();
  if (parsed.chip) result.chip = parsed.chip->text;
  TCompiler compiler(text, parsed, result.fault);
  std::vector<std::string> address;
  if (parsed.address) {
    if (parsed.address->size() > static_cast<std::size_t>(kMaxAddressLines)) {
      const TName& extra = (*parsed.address)[kMaxAddressLines];
      result.fault = At(extra.where, "mais de " + std::to_string(kMaxAddressLines) +
                                         " linhas de endereço (1 MiB): " + extra.text);
      return result;
    }
    for (const TName& name : *parsed.address) result.names.address.push_back(name.text);
    address = result.names.address;
  } else {
    address = DefaultNames(kMaxAddressLines, 0).address;
  }
  if (parsed.data) {
    if (parsed.data->size() > static_cast<std::size_t>(kMaxDataBits)) {
      const TName& extra = (*parsed.data)[kMaxDataBits];
      result.fault = At(extra.where, "mais de 8 saídas: " + extra.text);
      return result;
    }
    for (const TName& name : *parsed.data) result.names.data.push_back(name.text);
  }
  TNames defaults;
  defaults.address = address;
  DeclareNames(parsed, defaults, compiler, faults, nullptr);
  if (!faults.Empty()) return first();
  result.names.fields = compiler.fields;
  result.ok = true;
  return result;
}

TReadResult ReadLogic(std::string_view text, const std::optional<TChipShape>& device,
                      const TChipLookup& lookup) {
  return LooksLikePla(text) ? ReadPla(text, device) : ReadDescription(text, device, lookup);
}

} // namespace prombin::logic
