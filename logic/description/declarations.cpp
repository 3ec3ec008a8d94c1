// CHIP, ADDRESS, DATA and FIELD: the part and the names of its lines; and
// the bracketed lists they and PIN share.

#include "logic/description/parser.h"

#include <cctype>

namespace prombin::logic::detail {

namespace {

constexpr long kMaxListNames = 63; // names or pins one list gives


// "Q0.d" as one name: a data line that feeds a register.
bool NameWithExtension(TParser& parser, TName& name) {
  const TToken first = parser.Peek();
  if (!parser.NameLength(first)) return false;
  name = TParser::NameOf(first);
  parser.Skip();
  if (parser.Peek().kind != TTok::tkDot) return true;
  parser.Skip();
  if (parser.Peek().kind != TTok::tkName) {
    return parser.Fail(parser.Peek(), "esperado o nome de uma extensão (.d), não " +
                                          TParser::Describe(parser.Peek()));
  }
  name.text += "." + std::string(parser.Peek().text);
  parser.Skip();
  return true;
}

// "ADDRESS A0 A1, A2 [A3..7]": names, commas between them or not, and lists.
bool NameList(TParser& parser, std::optional<std::vector<TName>>& list) {
  const TToken keyword = parser.Peek();
  if (list) return parser.Fail(keyword, std::string(keyword.text) + " aparece mais de uma vez");
  parser.Skip();
  list.emplace();
  while (true) {
    const TTok kind = parser.Peek().kind;
    if (kind == TTok::tkComma) {
      parser.Skip();
    } else if (kind == TTok::tkName) {
      TName name;
      if (!NameWithExtension(parser, name)) return false;
      list->push_back(std::move(name));
    } else if (kind == TTok::tkOpenBracket) {
      std::string text;
      if (!ReadList(parser, *list, text)) return false;
    } else {
      break;
    }
  }
  if (list->empty()) {
    return parser.Fail(parser.Peek(), "faltam os nomes depois de " + std::string(keyword.text));
  }
  return true;
}

// "A7" as "A" and 7; false without a number at the end (or one of over 6 digits).
bool SplitNumbered(std::string_view text, std::string_view& prefix, long& number) {
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == text.size() || text.size() - digits > 6) return false;
  prefix = text.substr(0, digits);
  number = std::stol(std::string(text.substr(digits)));
  return true;
}

// The next token, kept in list for the list's text.
void Take(TParser& parser, std::vector<TToken>& list) {
  list.push_back(parser.Peek());
  parser.Skip();
}

// One member of a list: a name or a range of names (or of numbers).
bool ListMember(TParser& parser, std::vector<TName>& members, std::vector<TToken>& list,
                bool numbers) {
  const TToken first = parser.Peek();
  if (first.kind != TTok::tkName && !(numbers && first.kind == TTok::tkNumber)) {
    return parser.Fail(first, "esperado um nome, não " + TParser::Describe(first));
  }
  if (!parser.NameLength(first)) return false;
  Take(parser, list);
  if (parser.Peek().kind != TTok::tkDots) {
    members.push_back(TParser::NameOf(first));
    return true;
  }
  Take(parser, list);
  const TToken last = parser.Peek();
  if (last.kind != TTok::tkName && last.kind != TTok::tkNumber) {
    return parser.Fail(last, "esperado um nome depois de '..', não " + TParser::Describe(last));
  }
  Take(parser, list);
  return ReadRange(parser, first, last, members);
}

// "[A7..A4, A0]" as written, the blanks made regular: "[A7..A4, A0]".
std::string ListText(const std::vector<TToken>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TTok kind = list[i].kind;
    const TTok before = i > 0 ? list[i - 1].kind : TTok::tkOpenBracket;
    if (i > 0 && kind != TTok::tkCloseBracket && kind != TTok::tkDots &&
        before != TTok::tkOpenBracket && before != TTok::tkDots) {
      text += kind == TTok::tkComma ? "" : " ";
    }
    text += list[i].text;
  }
  return text;
}

} // namespace

bool ReadRange(TParser& parser, const TToken& first, const TToken& last,
               std::vector<TName>& members) {
  std::string_view prefix, lastPrefix;
  long from = 0, to = 0;
  if (!SplitNumbered(first.text, prefix, from)) {
    return parser.Fail(first, "um intervalo vai de um nome terminado em número a outro: " +
                                  std::string(first.text));
  }
  if (!SplitNumbered(last.text, lastPrefix, to) ||
      (last.kind == TTok::tkName && lastPrefix != prefix) ||
      (last.kind == TTok::tkNumber && !lastPrefix.empty())) {
    return parser.Fail(last,
                       "o intervalo termina num nome de outro prefixo: " + std::string(last.text));
  }
  const long step = from <= to ? 1 : -1;
  if ((to - from) * step > kMaxRangeSpan) {
    return parser.Fail(first, "intervalo grande demais: " + std::string(first.text) + ".." +
                                  std::string(last.text));
  }
  for (long n = from;; n += step) {
    members.push_back({std::string(prefix) + std::to_string(n), first.where});
    if (n == to) break;
  }
  return true;
}

bool ReadList(TParser& parser, std::vector<TName>& members, std::string& text, bool numbers) {
  std::vector<TToken> list;
  Take(parser, list);
  while (true) {
    const TToken first = parser.Peek();
    if (!ListMember(parser, members, list, numbers)) return false;
    if (members.size() > static_cast<std::size_t>(kMaxListNames)) {
      return parser.Fail(first, "lista com mais de " + std::to_string(kMaxListNames) + " nomes");
    }
    if (parser.Peek().kind == TTok::tkCloseBracket) break;
    if (parser.Peek().kind != TTok::tkComma) {
      return parser.Fail(parser.Peek(),
                         "esperado ',' ou ']', não " + TParser::Describe(parser.Peek()));
    }
    Take(parser, list);
  }
  Take(parser, list);
  text = ListText(list);
  return true;
}

// "CHIP PART"; a CHIP the lexer found no part after is an equation's start.
// PALASM's "CHIP title PAL16L8" names its design, not a part: read and left.
bool ReadChip(TParser& parser) {
  if (parser.Peek(1).kind != TTok::tkPart) return ReadEquation(parser);
  const std::string_view device = parser.Peek(2).text;
  if (parser.Peek(2).kind == TTok::tkName && device.size() > 3 &&
      (SameWord(device.substr(0, 3), "PAL") || SameWord(device.substr(0, 3), "GAL"))) {
    parser.Skip(3);
    return true;
  }
  if (parser.parsed.chip) return parser.Fail(parser.Peek(), "CHIP aparece mais de uma vez");
  parser.parsed.chip = TParser::NameOf(parser.Peek(1));
  parser.Skip(2);
  return true;
}

bool ReadAddress(TParser& parser) { return NameList(parser, parser.parsed.address); }

bool ReadData(TParser& parser) { return NameList(parser, parser.parsed.data); }

// "FIELD name = [A7..A4, A0]"
bool ReadField(TParser& parser) {
  parser.Skip();
  if (parser.Peek().kind != TTok::tkName) {
    return parser.Fail(parser.Peek(), "falta o nome do campo depois de FIELD");
  }
  if (!parser.NameLength(parser.Peek())) return false;
  TFieldDeclaration field;
  field.name = TParser::NameOf(parser.Peek());
  parser.Skip();
  if (parser.Peek().kind != TTok::tkEquals) {
    return parser.Fail(parser.Peek(), "esperado '=', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  if (parser.Peek().kind != TTok::tkOpenBracket) {
    return parser.Fail(parser.Peek(),
                       "esperado '[' com as linhas do campo, não " + TParser::Describe(parser.Peek()));
  }
  const TToken open = parser.Peek();
  if (!ReadList(parser, field.members, field.text)) return false;
  if (field.members.size() > static_cast<std::size_t>(kMaxAddressLines)) {
    return parser.Fail(open, "campo com mais de " + std::to_string(kMaxAddressLines) + " linhas");
  }
  parser.parsed.fields.push_back(std::move(field));
  return true;
}

} // namespace prombin::logic::detail
