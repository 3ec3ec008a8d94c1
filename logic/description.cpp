// Descriptions read and resolved into bits, their names alone, and filters
// compiled over an image's names.

#include "logic/logic.h"
#include "logic/machines.h"
#include "logic/microcode_block.h"
#include "logic/parse.h"
#include "logic/program.h"
#include "logic/resolve.h"

#include <algorithm>
#include <set>

namespace prombin::logic {

using namespace detail;

namespace {

void AddSymbols(const std::vector<std::string>& names, TSymbolKind kind, TSymbols& symbols) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) symbols.emplace(names[i], TSymbol{kind, static_cast<int>(i)});
  }
}

} // namespace

TNames DefaultNames(int addressLines, int dataBits) {
  TNames names;
  for (int i = 0; i < addressLines; ++i) names.address.push_back("A" + std::to_string(i));
  for (int i = 0; i < dataBits; ++i) names.data.push_back("D" + std::to_string(i));
  return names;
}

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
  if (!result.faults.empty()) {
    if (std::string taken = TakenFor(text); !taken.empty()) {
      result.notes.insert(result.notes.begin(), TFault{0, 0, std::move(taken)});
    }
  }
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
  // A name in both lists is an output wired back, as the source it names
  // drives it (an output that holds itself); the source's reading checks that.
  std::set<std::string, std::less<>> wiredBack;
  if (parsed.data) {
    for (const TName& name : *parsed.data) wiredBack.insert(name.text.substr(0, name.text.find('.')));
  }
  DeclareNames(parsed, defaults, compiler, faults, nullptr, &wiredBack);
  if (!faults.Empty()) return first();
  result.names.fields = compiler.fields;
  result.ok = true;
  return result;
}

std::vector<std::uint64_t> TFilter::Rows(std::span<const std::uint8_t> image) const {
  const std::size_t words = std::max<std::size_t>(1, (image.size() + 63) / 64);
  if (steps_.empty()) return std::vector<std::uint64_t>(words); // never compiled: no row
  std::vector<std::vector<std::uint64_t>> data(kMaxDataBits);
  for (int b = 0; b < kMaxDataBits; ++b) {
    if ((dataUsed_ >> b) & 1) data[static_cast<std::size_t>(b)] = DataColumn(image, b, words);
  }
  std::vector<std::uint64_t> rows(words);
  Evaluate(steps_, words, data, rows.data());
  const std::size_t tail = image.size() % 64;
  if (tail != 0) rows.back() &= (std::uint64_t{1} << tail) - 1;
  if (image.empty()) rows.back() = 0;
  return rows;
}

struct TFilterBuilder {
  static void Set(TFilter& filter, std::vector<TStep> steps) {
    filter.dataUsed_ = 0;
    for (const TStep& step : steps) {
      if (step.op == opData) filter.dataUsed_ |= static_cast<std::uint8_t>(1u << step.arg);
    }
    filter.steps_ = std::move(steps);
  }
};

TFilterResult CompileFilter(std::string_view expression, const TNames& names) {
  TFilterResult result;
  TParsed parsed;
  TExpression parsedExpression;
  if (!ParseExpression(expression, parsed, parsedExpression, result.fault)) return result;
  TCompiler compiler(expression, parsed, result.fault);
  compiler.dataAllowed = true;
  std::vector<std::string> address = names.address;
  address.resize(std::min<std::size_t>(address.size(), kMaxAddressLines));
  AddSymbols(address, TSymbolKind::skAddress, compiler.symbols);
  std::vector<std::string> data = names.data;
  data.resize(std::min<std::size_t>(data.size(), kMaxDataBits));
  AddSymbols(data, TSymbolKind::skData, compiler.symbols);
  for (const TField& field : names.fields) {
    if (std::any_of(field.lines.begin(), field.lines.end(),
                    [](int line) { return line < 0 || line >= kMaxAddressLines; })) {
      continue;
    }
    compiler.symbols.emplace(field.name,
                             TSymbol{TSymbolKind::skField, static_cast<int>(compiler.fields.size())});
    compiler.fields.push_back(field);
  }
  std::vector<TStep> steps;
  if (!compiler.Compile(parsedExpression, steps)) return result;
  TFilterBuilder::Set(result.filter, std::move(steps));
  result.ok = true;
  return result;
}

} // namespace prombin::logic
