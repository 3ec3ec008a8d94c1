// CUPL's header statements (read and left, but for a Device the catalogue may
// know), PIN declarations and NODE.

#include "logic/description/parser.h"

#include <cctype>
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
  if (parser.parsed.palasm4) return ReadPalasmHeader(parser);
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
  // PALASM 4's storage word: the equations' ':=' says which are registers.
  if (parser.parsed.dialect != TDialect::dlCupl && parser.Peek().kind == TTok::tkName) {
    for (const char* word : {"COMBINATORIAL", "REGISTERED", "LATCHED", "COMB", "REG", "LATCH"}) {
      if (SameWord(parser.Peek().text, word)) {
        parser.Skip();
        break;
      }
    }
  }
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

// "MIN Y = 4;", "MIN [A, B].d = 0;": a minimisation level, read and left
// with a note (a PROM holds every word; nothing of it is minimised).
bool ReadMin(TParser& parser) {
  const TToken keyword = parser.Peek();
  parser.Skip();
  std::string shown;
  if (parser.Peek().kind == TTok::tkName) {
    shown = parser.Peek().text;
    parser.Skip();
  } else if (parser.Peek().kind == TTok::tkOpenBracket) {
    std::vector<TName> names;
    if (!ReadList(parser, names, shown)) return false;
  } else {
    return parser.Fail(parser.Peek(), "esperado o nome depois de MIN, não " +
                                          TParser::Describe(parser.Peek()));
  }
  if (parser.Peek().kind == TTok::tkDot && parser.Peek(1).kind == TTok::tkName) {
    shown += "." + std::string(parser.Peek(1).text);
    parser.Skip(2);
  }
  const TToken level = parser.Peek(1);
  if (parser.Peek().kind != TTok::tkEquals || level.kind != TTok::tkNumber || level.text.size() != 1 ||
      level.text[0] > '4') {
    return parser.Fail(parser.Peek(), "esperado MIN " + shown + " = nível (0 a 4)");
  }
  parser.Skip(2);
  parser.parsed.notes.push_back({keyword.where.line, keyword.where.column,
                                 "MIN " + shown + " fica de fora: uma PROM guarda cada palavra, "
                                                  "nada nela se minimiza"});
  return true;
}

// What a PROM's reading has no form for, each with one fault that names it:
// CUPL's CONDITION, APPEND and FUNCTION.
bool ReadUnread(TParser& parser) {
  const TToken keyword = parser.Peek();
  std::string word(keyword.text);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "CONDITION") {
    return parser.Fail(keyword, "CONDITION não é lido: escreva cada saída como equação (NOME = ...)");
  }
  if (word == "APPEND") {
    return parser.Fail(keyword, "APPEND não é lido: junte os termos na equação do nome (NOME = ... # ...)");
  }
  return parser.Fail(keyword, "FUNCTION não é lido: escreva a expressão onde ela é usada");
}

// PALASM 4's header lines (TITLE, PATTERN, REVISION, AUTHOR, COMPANY, DATE),
// read and passed over, and EQUATIONS, where its equations start.
bool ReadPalasmHeader(TParser& parser) {
  const bool title = SameWord(parser.Peek().text, "TITLE") || SameWord(parser.Peek().text, "PATTERN");
  if (!title && !parser.parsed.palasm4 && !SameWord(parser.Peek().text, "EQUATIONS")) {
    return ReadEquation(parser); // an equation for a bit so named, as before
  }
  parser.parsed.palasm4 = parser.parsed.palasm4 || title;
  while (parser.Peek().kind != TTok::tkNewline && parser.Peek().kind != TTok::tkEnd) parser.Skip();
  return true;
}

// PALASM 4's SIMULATION section, to the end of the text: left with a note.
bool ReadSimulation(TParser& parser) {
  const TToken keyword = parser.Peek();
  while (parser.Peek().kind != TTok::tkEnd) parser.Skip();
  parser.parsed.notes.push_back({keyword.where.line, keyword.where.column,
                                 "SIMULATION fica de fora: os vetores de teste são os de simulate"});
  return true;
}

// "property ATMEL { JTAG = OFF };": a fitter's, left with a note.
bool ReadProperty(TParser& parser) {
  const TToken keyword = parser.Peek();
  while (parser.Peek().kind != TTok::tkEnd &&
         (parser.Peek().kind != TTok::tkNewline || parser.BracesBefore() > 0)) {
    parser.Skip();
  }
  parser.parsed.notes.push_back({keyword.where.line, keyword.where.column,
                                 "property fica de fora: é do ajustador do CPLD, uma PROM não o usa"});
  return true;
}

// "NODE name", "NODE [A, B]", "PINNODE 25 = name": a buried node has no line;
// its equation stands for it where used, as any name without a pin, or, as a
// register ("N.d = ..."), makes it one (after the pins, PINNODE's in order).
bool ReadNode(TParser& parser) {
  const bool pinnode = SameWord(parser.Peek().text, "PINNODE");
  parser.Skip();
  const TToken first = parser.Peek();
  std::vector<TName> numbers;
  if (pinnode) {
    if (!PinNumbers(parser, numbers)) return false;
    if (parser.Peek().kind == TTok::tkEquals) parser.Skip();
  }
  std::vector<TName> names;
  bool activeLow = false;
  if (!PinNames(parser, names, activeLow)) return false;
  if (pinnode && names.size() != numbers.size()) {
    return parser.Fail(first, std::to_string(numbers.size()) + " nós e " +
                                  std::to_string(names.size()) + " nomes");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    int number = 0;
    if (pinnode) {
      const std::string& text = numbers[i].text;
      (void)std::from_chars(text.data(), text.data() + text.size(), number);
    }
    // After every pin: a node's line comes after the pins' lines.
    parser.parsed.nodes.push_back({(1 << 20) + number, names[i], activeLow});
  }
  return true;
}

} // namespace prombin::logic::detail
