#pragma once

// An expression's nodes to steps (internal): names to address lines (an
// active-low pin's name to its line inverted), field values to cubes, and a
// name with an equation of its own to that equation, substituted.

#include "logic/description/constant.h"
#include "logic/description/parse.h"
#include "logic/model/program.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

enum class TSymbolKind {
  skAddress,  // index: the line
  skData,     // index: the bit (a fault in a description, the image's bit in a filter)
  skField,    // index: into TCompiler::fields
  skOpenField, // index: into TCompiler::fields; some of its names carry no line (equations only)
  skEquation, // index: into TParsed::equations, substituted where used
  skRegister, // index: the data bit of a register no address line reads back
  skConstant, // index: 0 or 1 (GND, VCC)
};

struct TSymbol {
  TSymbolKind kind;
  int index;
  bool inverted = false; // skAddress: true when the line is low
};

using TSymbols = std::map<std::string, TSymbol, std::less<>>;

[[nodiscard]] TFault At(const TWhere& where, std::string message);

// The fault of an equation that does not read the same a second time: the
// reader's own, never left to give an image.
[[nodiscard]] std::string NotReadAgain(const std::string& target);

class TCompiler {
public:
  // text and parsed: where substituted equations are read again from.
  TCompiler(std::string_view text, TParsed& parsed, TFault& fault)
      : text_(text), parsed_(parsed), fault_(fault) {}

  TSymbols symbols;
  std::vector<TField> fields;
  std::uint32_t invertedLines = 0; // the address lines of active-low pins
  bool dataAllowed = false;        // a filter: data names are the image's bits
  bool quietUnknown = false;       // a faulty declaration: an unknown name follows from it
  bool silent = false;             // the last Compile failed at such a name; no fault of its own

  // The steps of expression (fused); false with the fault.
  bool Compile(const TExpression& expression, std::vector<TStep>& steps);
  // The whole expression of an equation as nodes (its products read again as
  // nodes); none, with the fault, when it does not read again.
  const TExpression* Whole(std::size_t equation);
  [[nodiscard]] std::string_view Text() const { return text_; }

private:
  bool Append(const TExpression& expression, std::vector<TStep>& steps);
  bool Fail(const TWhere& where, std::string message);
  bool Unknown(const TWhere& where, const std::string& name);
  bool Name(const TNode& node, std::vector<TStep>& steps);
  bool Substitute(const TNode& node, std::size_t equation, std::vector<TStep>& steps);
  bool Field(const TNode& node, std::vector<TStep>& steps);
  bool Value(const TNode& node, const std::string& text, TConstant& constant);

  std::string_view text_;
  TParsed& parsed_;
  TFault& fault_;
  std::vector<std::size_t> substituting_;       // equations being substituted: a loop's trail
  std::map<std::size_t, TExpression> wholes_;   // equations read again as nodes
};

} // namespace prombin::logic::detail
