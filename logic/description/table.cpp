// TABLE inputs => outputs { value => value; ... }, and the lists of names
// TABLE and SEQUENCE take.

#include "logic/description/parser.h"


namespace prombin::logic::detail {

namespace {

// A value: hex, a base and its digits, or a $DEFINE's name.
bool Value(TParser& parser, TName& value) {
  TToken token;
  if (!ReadValue(parser, token)) return false;
  value = TParser::NameOf(token);
  return true;
}

// One input of a row: a value, or "[a, b..c]": values and ranges.
bool RowInputs(TParser& parser, std::vector<TTableInputText>& inputs) {
  if (parser.Peek().kind != TTok::tkOpenBracket) {
    inputs.emplace_back();
    return Value(parser, inputs.back().low);
  }
  parser.Skip();
  while (true) {
    inputs.emplace_back();
    if (!Value(parser, inputs.back().low)) return false;
    if (parser.Peek().kind == TTok::tkDots) {
      parser.Skip();
      inputs.back().high.emplace();
      if (!Value(parser, *inputs.back().high)) return false;
    }
    if (parser.Peek().kind == TTok::tkCloseBracket) break;
    if (parser.Peek().kind != TTok::tkComma) {
      return parser.Fail(parser.Peek(), "esperado ',' ou ']', não " + TParser::Describe(parser.Peek()));
    }
    parser.Skip();
  }
  parser.Skip();
  return true;
}

} // namespace

bool ReadNameList(TParser& parser, TNameList& list) {
  list.where = parser.Peek().where;
  // Tokens are copied: the stream's own may not outlive the next Skip.
  const auto take = [&]() {
    const TToken token = parser.Peek();
    list.text += token.text;
    if (token.kind == TTok::tkComma) list.text += ' ';
    parser.Skip();
    return token;
  };
  const auto one = [&]() {
    bool inverted = false;
    while (parser.Peek().kind == TTok::tkNot) {
      take();
      inverted = !inverted;
    }
    if (parser.Peek().kind != TTok::tkName) {
      return parser.Fail(parser.Peek(), "esperado um nome, não " + TParser::Describe(parser.Peek()));
    }
    if (!parser.NameLength(parser.Peek())) return false;
    const TToken first = take();
    const std::size_t before = list.names.size();
    if (parser.Peek().kind == TTok::tkDot) { // "Q0.d"
      take();
      if (parser.Peek().kind != TTok::tkName) {
        return parser.Fail(parser.Peek(), "esperado o nome de uma extensão (.d), não " +
                                              TParser::Describe(parser.Peek()));
      }
      list.names.push_back({std::string(first.text) + "." + std::string(take().text), first.where});
    } else if (parser.Peek().kind == TTok::tkDots) {
      take();
      if (parser.Peek().kind != TTok::tkName && parser.Peek().kind != TTok::tkNumber) {
        return parser.Fail(parser.Peek(),
                           "esperado um nome depois de '..', não " + TParser::Describe(parser.Peek()));
      }
      const TToken last = take();
      if (!ReadRange(parser, first, last, list.names)) return false;
    } else {
      list.names.push_back(TParser::NameOf(first));
    }
    list.inverted.resize(list.names.size(), inverted);
    if (list.names.size() > static_cast<std::size_t>(kMaxAddressLines)) {
      return parser.Fail(first, "lista com mais de " + std::to_string(kMaxAddressLines) + " nomes");
    }
    return list.names.size() > before;
  };
  if (parser.Peek().kind != TTok::tkOpenBracket) return one();
  list.bracketed = true;
  take();
  while (true) {
    if (!one()) return false;
    if (parser.Peek().kind == TTok::tkCloseBracket) break;
    if (parser.Peek().kind != TTok::tkComma) {
      return parser.Fail(parser.Peek(), "esperado ',' ou ']', não " + TParser::Describe(parser.Peek()));
    }
    take();
  }
  take();
  return true;
}

// "TABLE inputs => outputs { rows }", each row "value => value", ';' between
// rows where the text has it.
bool ReadTable(TParser& parser) {
  const TToken keyword = parser.Peek();
  TTableText table;
  table.where = keyword.where;
  parser.Skip();
  if (!ReadNameList(parser, table.inputs)) return false;
  if (parser.Peek().kind != TTok::tkArrow) {
    return parser.Fail(parser.Peek(), "esperado '=>', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  if (!ReadNameList(parser, table.outputs)) return false;
  for (const TName& name : table.outputs.names) parser.parsed.blockOutputs.push_back(name.text);
  if (parser.Peek().kind != TTok::tkOpenBrace) {
    return parser.Fail(parser.Peek(), "esperado '{', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  while (parser.Peek().kind != TTok::tkCloseBrace) {
    if (parser.Peek().text == ";") {
      parser.Skip();
      continue;
    }
    if (parser.Peek().kind == TTok::tkEnd || parser.Peek().kind == TTok::tkNewline) {
      return parser.Fail(keyword, "TABLE sem '}' que a feche");
    }
    TTableRowText row;
    row.where = parser.Peek().where;
    if (!RowInputs(parser, row.inputs)) return false;
    if (parser.Peek().kind != TTok::tkArrow) {
      return parser.Fail(parser.Peek(), "esperado '=>', não " + TParser::Describe(parser.Peek()));
    }
    parser.Skip();
    if (!Value(parser, row.output)) return false;
    table.rows.push_back(std::move(row));
  }
  parser.Skip();
  parser.parsed.tables.push_back(std::move(table));
  return true;
}

} // namespace prombin::logic::detail
