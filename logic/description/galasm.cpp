// GALasm's layout: the GAL on the first line, the signature on the second,
// then one name a pin in pin order ("/NAME" active-low; NC, GND, VCC no lines).

#include "logic/description/parser.h"

namespace prombin::logic::detail {

namespace {

// 20 pins for GAL16V8 and GAL18V10, 24 for GAL20V8, GAL22V10, GAL20RA10.
int PinsOf(std::string_view gal) {
  const std::string_view size = gal.substr(3, 2);
  if (size == "16" || size == "18") return 20;
  if (size == "20" || size == "22") return 24;
  return 0;
}

void SkipLineEnds(TParser& parser) {
  while (parser.Peek().kind == TTok::tkNewline) parser.Skip();
}

} // namespace

bool ReadGalasmLayout(TParser& parser) {
  SkipLineEnds(parser);
  const TToken gal = parser.Peek();
  const int pins = PinsOf(gal.text);
  if (pins == 0) return parser.Fail(gal, "GAL de pinagem desconhecida: " + std::string(gal.text));
  parser.parsed.device = TParser::NameOf(gal);
  parser.Skip();
  if (parser.Peek().kind == TTok::tkPart) parser.Skip(); // free text after it
  SkipLineEnds(parser);
  if (parser.Peek().kind == TTok::tkPart) parser.Skip();
  for (int number = 1; number <= pins; ++number) {
    SkipLineEnds(parser);
    const bool activeLow = parser.Peek().kind == TTok::tkNot;
    if (activeLow) parser.Skip();
    const TToken name = parser.Peek();
    if (name.kind != TTok::tkName) {
      return parser.Fail(name, "esperado o nome do pino " + std::to_string(number) + " do " +
                                   std::string(gal.text) + ", não " + TParser::Describe(name));
    }
    if (!parser.NameLength(name)) return false;
    parser.Skip();
    if (!SameWord(name.text, "NC") && !SameWord(name.text, "GND") && !SameWord(name.text, "VCC")) {
      parser.parsed.pins.push_back({number, TParser::NameOf(name), activeLow});
    }
  }
  return true;
}

} // namespace prombin::logic::detail
