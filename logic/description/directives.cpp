// $DEFINE and $UNDEF; the other $ lines of CUPL's preprocessor are faults.

#include "logic/description/parser.h"

#include <cctype>

namespace prombin::logic::detail {

namespace {

// A define's value as one token: a name, a number, or a base and its digits.
bool ValueToken(std::string_view text, TToken& value) {
  const auto nameChars = [](std::string_view word) {
    for (const char c : word) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return !word.empty();
  };
  // A list or a range, "[A3..A0]", "[0000..3FFF]": its text stands in the name's place.
  const std::string_view list = text.size() > 3 && text[0] == '\'' && text[2] == '\'' ? text.substr(3) : text;
  // The base prefix is set aside for this test only: "'h'[00..7F]" is checked as "[00..7F]", while
  // the stored text keeps the prefix. A second '[' is refused, so "[A][B]" does not pass as one
  // list.
  if (list.size() >= 2 && list.front() == '[' && list.back() == ']' &&
      list.find('[', 1) == std::string_view::npos) {
    value.kind = TTok::tkOpenBracket;
  } else if (text.size() > 3 && text[0] == '\'' && text[2] == '\'' && nameChars(text.substr(3))) {
    value.kind = TTok::tkNumber;
  } else if (nameChars(text)) {
    // The first character decides: "3FFF" is a number, "F7" a name. Defined turns a name into a
    // name node and takes a number only if it is 0 or 1; ReadValue uses the text whatever the
    // kind.
    value.kind = std::isdigit(static_cast<unsigned char>(text[0])) ? TTok::tkNumber : TTok::tkName;
  } else {
    return false;
  }
  value.text = text;
  return true;
}

} // namespace

bool ReadDirective(TParser& parser) {
  const TToken directive = parser.Peek();
  const std::string_view word = directive.text.substr(1);
  const bool define = SameWord(word, "DEFINE");
  if (!define && !SameWord(word, "UNDEF")) {
    return parser.Fail(directive, "diretiva não aceita: " + std::string(directive.text) +
                                      " (só $DEFINE e $UNDEF)");
  }
  parser.Skip();
  if (parser.Peek().kind != TTok::tkName) {
    return parser.Fail(parser.Peek(), "esperado um nome depois de " + std::string(directive.text) +
                                          ", não " + TParser::Describe(parser.Peek()));
  }
  // For $UNDEF the value stays as built here, kind tkEnd with no text, which marks the name as
  // having no value from this point.
  TDefine entry{TParser::NameOf(parser.Peek()), {TTok::tkEnd, {}, parser.Peek().where}};
  parser.Skip();
  if (define) {
    const TToken value = parser.Peek();
    if (value.kind != TTok::tkPart) {
      return parser.Fail(value, "falta o valor de " + entry.name.text + " em $DEFINE");
    }
    if (!ValueToken(value.text, entry.value)) {
      return parser.Fail(value, "o valor de $DEFINE precisa ser um nome ou um número: " +
                                    std::string(value.text));
    }
    // ValueToken sets only kind and text; without this the value would keep the name's position.
    entry.value.where = value.where;
    parser.Skip();
  }
  // $UNDEF also appends and removes nothing: each equation records the size of this list at its
  // start, so earlier entries must keep their places.
  parser.parsed.defines.push_back(std::move(entry));
  return true;
}

} // namespace prombin::logic::detail
