// CUPL's header statements (read and left, but for a Device the catalogue may
// know), PIN declarations and NODE.

#include "logic/description/parser.h"

#include <charconv>

namespace prombin::logic::detail {

namespace {

bool NoLine(std::string_view name) {
  return SameWord(name, "NC") || SameWord(name, "GND") || SameWord(name, "VCC");
}

// The pins, "2" or "[2..9]"; then the names, "CS" or "[A15..A8]", each side
// one or a list.
bool PinNumbers(TParser& parser, std::vector<TName>& pins) {
  if (parser.Peek().kind == TTok::tkNumber) {
    pins.push_back(TParser::NameOf(parser.Peek()));
    parser.Skip();
    return true;
  }
  if (parser.Peek().kind != TTok::tkOpenBracket) {
    return parser.Fail(parser.Peek(), "esperado o número do pino, não " +
                                          TParser::Describe(parser.Peek()));
  }
  std::string text;
  return ReadList(parser, pins, text, true);
}

bool PinNames(TParser& parser, std::vector<TName>& names, bool& activeLow) {
  activeLow = parser.Peek().kind == TTok::tkNot;
  if (activeLow) parser.Skip();
  if (parser.Peek().kind == TTok::tkName) {
    if (!parser.NameLength(parser.Peek())) return false;
    names.push_back(TParser::NameOf(parser.Peek()));
    parser.Skip();
    return true;
  }
  if (parser.Peek().kind != TTok::tkOpenBracket) {
    return parser.Fail(parser.Peek(), "esperado o nome do pino, não " +
                                          TParser::Describe(parser.Peek()));
  }
  std::string text;
  return ReadList(parser, names, text);
}

} // namespace

// "Name  Decoder;", "Device g16v8;": a Device value is a part only if the
// catalogue knows it. Outside CUPL these words start equations.
bool ReadHeader(TParser& parser) {
  if (parser.parsed.dialect != TDialect::dlCupl) return ReadEquation(parser);
  const bool device = SameWord(parser.Peek().text, "DEVICE");
  parser.Skip();
  if (parser.Peek().kind != TTok::tkPart) return true;
  if (device && !parser.parsed.device) parser.parsed.device = TParser::NameOf(parser.Peek());
  parser.Skip();
  return true;
}

// "PIN 2 = !CS", "PIN [2..9] = [A15..A8]" (PALASM: "PIN 2 CS", no '=').
// NC, GND and VCC pins are no lines.
bool ReadPin(TParser& parser) {
  parser.Skip();
  const TToken first = parser.Peek();
  std::vector<TName> pins;
  if (!PinNumbers(parser, pins)) return false;
  if (parser.Peek().kind == TTok::tkEquals) parser.Skip();
  std::vector<TName> names;
  bool activeLow = false;
  if (!PinNames(parser, names, activeLow)) return false;
  if (names.size() != pins.size()) {
    return parser.Fail(first, std::to_string(pins.size()) + " pinos e " +
                                  std::to_string(names.size()) + " nomes");
  }
  for (std::size_t i = 0; i < pins.size(); ++i) {
    TPin pin{0, names[i], activeLow};
    const std::string& number = pins[i].text;
    if (std::from_chars(number.data(), number.data() + number.size(), pin.number).ptr !=
            number.data() + number.size() ||
        pin.number < 1) {
      return parser.Fail(first, "número de pino inválido: " + number);
    }
    for (const TPin& known : parser.parsed.pins) {
      if (known.number == pin.number) {
        return parser.Fail(first, "pino " + number + " declarado duas vezes");
      }
    }
    if (!NoLine(pin.name.text)) parser.parsed.pins.push_back(std::move(pin));
  }
  return true;
}

// "NODE name", "PINNODE 25 = name": a buried node is a name with no line; its
// equation makes it one to substitute where used, as any name without a pin.
bool ReadNode(TParser& parser) {
  while (parser.Peek().kind != TTok::tkNewline && parser.Peek().kind != TTok::tkEnd &&
         parser.Peek().kind != TTok::tkBad) {
    parser.Skip();
  }
  return true;
}

} // namespace prombin::logic::detail
