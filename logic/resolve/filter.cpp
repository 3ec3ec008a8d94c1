// A filter compiled over an image's names, and the rows where it holds.

#include "logic/logic.h"
#include "logic/model/program.h"
#include "logic/resolve/compile.h"

#include <algorithm>

namespace prombin::logic {

using namespace detail;

namespace {

// emplace keeps the first entry of a name, so the order of calls in CompileFilter lets an address
// line win over a data bit or field of the same name. An empty name is skipped but still counts as
// a position: with the second of three names empty, the third is still index 2.
void AddSymbols(const std::vector<std::string>& names, TSymbolKind kind, TSymbols& symbols) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) symbols.emplace(names[i], TSymbol{kind, static_cast<int>(i)});
  }
}

} // namespace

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
  // NOT can set bits past the last row: 100 bytes take 2 words, and the last keeps its low 36
  // bits.
  if (tail != 0) rows.back() &= (std::uint64_t{1} << tail) - 1;
  // An image with no rows still has one word, and a tail of 0 leaves it unmasked.
  if (image.empty()) rows.back() = 0;
  return rows;
}

// Sets both members together, so that dataUsed_ names the columns steps_ will ask for in Rows.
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
    // A field with a line out of range is left out, so its name is unknown to the expression; the
    // compiler shifts by the line number and needs it in range.
    if (std::any_of(field.lines.begin(), field.lines.end(),
                    [](int line) { return line < 0 || line >= kMaxAddressLines; })) {
      continue;
    }
    // The index is taken before push_back, so it is the place the field is about to get.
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
