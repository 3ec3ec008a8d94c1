// Equations and the expression grammar, strongest first: NOT, AND, OR, XOR;
// parentheses, 0 and 1, names and field values. Nodes come out in postfix
// order; an equation's top sum keeps its products of names small (TProducts).

#include "logic/description/constant.h"
#include "logic/description/parser.h"

#include <algorithm>
#include <cctype>

namespace prombin::logic::detail {

namespace {

bool Xor(TParser& parser);

bool Emit(TParser& parser, TNodeKind kind, const TToken& token) {
  return parser.Push({kind, 0, 0, token.where, 0}, token);
}

// A value's text with base before it when it has none of its own.
std::string_view Based(TParser& parser, std::string_view text, std::string_view base) {
  if (base.empty() || text.substr(0, 1) == "'") return text;
  return parser.Keep(std::string(base) + std::string(text));
}

// "[low..high]" after "name:", each end a value, or "[value]", the value
// alone; base, when given before the bracket, stands before each end that
// has none of its own.
bool FieldRange(TParser& parser, const TToken& name, std::string_view base) {
  parser.Skip();
  TToken low;
  TToken high;
  if (!ReadValue(parser, low)) return false;
  if (parser.Peek().kind == TTok::tkCloseBracket) {
    parser.Skip();
    return parser.Push({TNodeKind::nkFieldEqual, parser.Text(name.text),
                        parser.Text(Based(parser, low.text, base)), name.where, 0},
                       name);
  }
  if (parser.Peek().kind != TTok::tkDots) {
    return parser.Fail(parser.Peek(), "esperado '..', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  if (!ReadValue(parser, high)) return false;
  if (parser.Peek().kind != TTok::tkCloseBracket) {
    return parser.Fail(parser.Peek(), "esperado ']', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  for (TToken* end : {&low, &high}) end->text = Based(parser, end->text, base);
  const std::uint32_t nameText = parser.Text(name.text);
  const std::uint32_t lowText = parser.Text(low.text);
  return parser.Push({TNodeKind::nkFieldRange, nameText, lowText, name.where, parser.Text(high.text)},
                     name);
}

// What follows a field's name or list: ":F7", ":[00..7F]", ":'h'[00..7F]".
bool FieldUse(TParser& parser, const TToken& name) {
  parser.Skip();
  std::string_view base;
  if (parser.Peek().kind == TTok::tkBase && parser.Peek(1).kind == TTok::tkOpenBracket) {
    base = parser.Peek().text;
    parser.Skip();
  }
  if (parser.Peek().kind == TTok::tkOpenBracket) return FieldRange(parser, name, base);
  TToken value;
  if (!ReadValue(parser, value)) return false;
  const std::uint32_t nameText = parser.Text(name.text);
  return parser.Push({TNodeKind::nkFieldEqual, nameText, parser.Text(value.text), name.where, 0},
                     name);
}

// A $DEFINE's name as its value: a name, or the constant 0 or 1.
bool Defined(TParser& parser, const TToken& use, const TDefine& define) {
  const TToken& value = define.value;
  if (value.kind == TTok::tkName) {
    return parser.Push({TNodeKind::nkName, parser.Text(value.text), 0, use.where, 0}, use);
  }
  if (value.text == "0" || value.text == "1") {
    return Emit(parser, value.text == "0" ? TNodeKind::nkZero : TNodeKind::nkOne, use);
  }
  return parser.Fail(use, std::string(use.text) + " vale " + std::string(value.text) +
                              " ($DEFINE), e uma expressão só aceita 0 ou 1");
}

// A name, or a field's value "name:F7" or range "name:[00..7F]".
bool NameOrField(TParser& parser) {
  TToken name = parser.Peek();
  if (!parser.NameLength(name)) return false;
  parser.Skip();
  const auto follows = [](const TToken& token, const TToken& next) {
    return next.text.data() == token.text.data() + token.text.size();
  };
  if (parser.dottedNames && parser.Peek().kind == TTok::tkDot && follows(name, parser.Peek()) &&
      parser.Peek(1).kind == TTok::tkName && follows(parser.Peek(), parser.Peek(1))) {
    name.text = std::string_view(name.text.data(), name.text.size() + 1 + parser.Peek(1).text.size());
    parser.Skip(2);
  }
  if (parser.Peek().kind == TTok::tkColon) return FieldUse(parser, name);
  if (const TDefine* define = parser.DefineOf(name.text)) return Defined(parser, name, *define);
  return parser.Push({TNodeKind::nkName, parser.Text(name.text), 0, name.where, 0}, name);
}

// "[A3..0]:5": a list with a value, as a field of its own named by the list.
bool ListValue(TParser& parser) {
  const TToken open = parser.Peek();
  TFieldDeclaration field;
  if (!ReadList(parser, field.members, field.text)) return false;
  if (field.members.size() > static_cast<std::size_t>(kMaxAddressLines)) {
    return parser.Fail(open, "lista com mais de " + std::to_string(kMaxAddressLines) + " linhas");
  }
  if (parser.Peek().kind != TTok::tkColon) {
    return parser.Fail(parser.Peek(), "esperado ':' e um valor depois da lista, não " +
                                          TParser::Describe(parser.Peek()));
  }
  std::vector<TFieldDeclaration>& fields = parser.parsed.fields;
  const std::string_view text = parser.Keep(field.text);
  if (std::none_of(fields.begin(), fields.end(),
                   [&](const TFieldDeclaration& known) { return known.name.text == text; })) {
    field.name = {std::string(text), open.where};
    fields.push_back(std::move(field));
  }
  return FieldUse(parser, {TTok::tkName, text, open.where});
}

bool Parenthesised(TParser& parser) {
  const TToken open = parser.Peek();
  if (++parser.depth > kMaxNesting) {
    return parser.Fail(open, "parênteses aninhados demais (mais de " +
                                 std::to_string(kMaxNesting) + ")");
  }
  parser.Skip();
  if (!Xor(parser)) return false;
  if (parser.Peek().kind != TTok::tkClose) {
    return parser.Fail(parser.Peek(), "esperado ')', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  --parser.depth;
  return true;
}

// CUPL's "'b'0", "'H'1": a bit's constant in any base.
bool BasedConstant(TParser& parser) {
  const TToken at = parser.Peek();
  TToken value;
  if (!ReadValue(parser, value)) return false;
  TConstant constant;
  if (!ReadConstant(value.text, constant) || constant.dontCare != 0 || constant.value > 1) {
    return parser.Fail(at, "constante inválida: " + std::string(value.text) +
                               " (uma expressão só aceita 0 ou 1)");
  }
  return Emit(parser, constant.value == 0 ? TNodeKind::nkZero : TNodeKind::nkOne, at);
}

bool Primary(TParser& parser) {
  const TToken token = parser.Peek();
  switch (token.kind) {
  case TTok::tkOpen:
    return Parenthesised(parser);
  case TTok::tkNumber:
    if (token.text == "0" || token.text == "1") {
      parser.Skip();
      return Emit(parser, token.text == "0" ? TNodeKind::nkZero : TNodeKind::nkOne, token);
    }
    return parser.Fail(token, "constante inválida: " + std::string(token.text) + " (só 0 ou 1)");
  case TTok::tkName:
    return NameOrField(parser);
  case TTok::tkBase:
    return BasedConstant(parser);
  case TTok::tkOpenBracket:
    return ListValue(parser);
  default:
    return parser.Fail(token, "esperado um nome, 0, 1 ou '(', não " + TParser::Describe(token));
  }
}

// NOTs in a row cost nothing: their parity is one node or none.
bool Unary(TParser& parser) {
  std::size_t nots = 0;
  const TToken first = parser.Peek();
  while (parser.Peek().kind == TTok::tkNot) {
    ++nots;
    parser.Skip();
  }
  if (!Primary(parser)) return false;
  return nots % 2 == 0 || Emit(parser, TNodeKind::nkNot, first);
}

bool And(TParser& parser) {
  if (!Unary(parser)) return false;
  while (parser.Peek().kind == TTok::tkAnd) {
    const TToken op = parser.Peek();
    parser.Skip();
    if (!Unary(parser)) return false;
    if (!Emit(parser, TNodeKind::nkAnd, op)) return false;
  }
  return true;
}

// The nodes from start as a product of names, "A * /B * C" (postfix A B not
// and C and), moved into the expression's products; false when they are not
// one (or name a text past the 64th). A name and its negation: no product,
// and the statement is read again as nodes, so that its names are checked.
bool TakeProduct(TExpression& expression, std::size_t start) {
  const std::vector<TNode>& nodes = expression.nodes;
  TProduct product;
  bool empty = false;
  bool first = true;
  for (std::size_t i = start; i < nodes.size(); first = false) {
    if (nodes[i].kind != TNodeKind::nkName || nodes[i].text >= 64) return false;
    const std::uint64_t bit = std::uint64_t{1} << nodes[i++].text;
    const bool negated = i < nodes.size() && nodes[i].kind == TNodeKind::nkNot;
    if (negated) ++i;
    if (!first) {
      if (i == nodes.size() || nodes[i].kind != TNodeKind::nkAnd) return false;
      ++i;
    }
    empty = empty || ((product.care & bit) != 0 && ((product.value & bit) != 0) == negated);
    product.care |= bit;
    if (!negated) product.value |= bit;
  }
  if (!empty) expression.products.push_back(product);
  expression.reread = expression.reread || empty;
  expression.summed = true;
  expression.nodes.resize(start);
  return true;
}

// An OR chain. At an equation's top, each operand that is a product of names
// goes to the products (the first only once a second follows, so a lone term
// stays as it is); the others stay nodes, ORed together.
bool Or(TParser& parser) {
  const bool top = parser.takeProducts;
  parser.takeProducts = false;
  TExpression& expression = *parser.expression;
  std::size_t held = 0;
  const auto settle = [&](std::size_t start, const TToken& op, bool mayTake) {
    if (mayTake && TakeProduct(expression, start)) return true;
    return held++ == 0 || Emit(parser, TNodeKind::nkOr, op);
  };
  std::size_t start = expression.nodes.size();
  if (!And(parser)) return false;
  TToken op = parser.Peek();
  bool chained = false;
  while (parser.Peek().kind == TTok::tkOr) {
    chained = true;
    const TToken next = parser.Peek();
    parser.Skip();
    if (++expression.terms > kMaxTerms) {
      return parser.Fail(next, "termos demais numa equação (mais de " + std::to_string(kMaxTerms) +
                                   ")");
    }
    if (!settle(start, op, top)) return false;
    op = next;
    start = expression.nodes.size();
    if (!And(parser)) return false;
  }
  return settle(start, op, top && chained);
}

bool Xor(TParser& parser) {
  if (!Or(parser)) return false;
  while (parser.Peek().kind == TTok::tkXor) {
    // The products were a sum's; under an XOR they are not: the statement is read again.
    if (parser.expression->summed) parser.expression->reread = true;
    const TToken op = parser.Peek();
    parser.Skip();
    if (!Or(parser)) return false;
    if (!Emit(parser, TNodeKind::nkXor, op)) return false;
  }
  return true;
}

} // namespace

bool ReadValue(TParser& parser, TToken& value) {
  value = parser.Peek();
  if (value.kind == TTok::tkName) {
    if (const TDefine* define = parser.DefineOf(value.text)) value.text = define->value.text;
  } else if (value.kind == TTok::tkBase) {
    parser.Skip();
    const TToken digits = parser.Peek();
    if ((digits.kind != TTok::tkName && digits.kind != TTok::tkNumber) ||
        digits.text.data() != value.text.data() + value.text.size()) {
      return parser.Fail(digits, "esperados os dígitos logo depois de " + std::string(value.text) +
                                     ", não " + TParser::Describe(digits));
    }
    value.text = std::string_view(value.text.data(), value.text.size() + digits.text.size());
  } else if (value.kind != TTok::tkNumber) {
    return parser.Fail(value, "esperado um valor hexadecimal, não " + TParser::Describe(value));
  }
  parser.Skip();
  return true;
}

bool ReadExpression(TParser& parser, TExpression& expression) {
  parser.depth = 0;
  parser.expression = &expression;
  return Xor(parser);
}

// "[/]NAME = expression"
bool ReadEquationInto(TParser& parser, TEquation& equation) {
  equation.start = parser.StartHere();
  equation.defines = parser.parsed.defines.size();
  if (parser.Peek().kind == TTok::tkNot) {
    equation.activeLow = true;
    parser.Skip();
  }
  if (parser.Peek().kind == TTok::tkOpenBracket) {
    return parser.Fail(parser.Peek(), "equação de lista ([X, Y] = ...) não é lida: escreva uma "
                                      "equação para cada nome");
  }
  if (parser.Peek().kind != TTok::tkName) {
    return parser.Fail(parser.Peek(),
                       "esperado o nome de um bit de dados, não " + TParser::Describe(parser.Peek()));
  }
  if (!parser.NameLength(parser.Peek())) return false;
  if (parser.parsed.dialect == TDialect::dlCupl && SameWord(parser.Peek().text, "PIN")) {
    return parser.Fail(parser.Peek(), "PIN sem número (a escolha do ajustador): dê o número do pino");
  }
  equation.target = TParser::NameOf(parser.Peek());
  parser.Skip();
  if (parser.Peek().kind == TTok::tkDot && parser.Peek(1).kind == TTok::tkName) {
    for (const char c : parser.Peek(1).text) {
      equation.extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    parser.Skip(2);
  }
  equation.registered = parser.Peek().kind == TTok::tkRegister;
  if (parser.Peek().kind != TTok::tkEquals && !equation.registered) {
    return parser.Fail(parser.Peek(), "esperado '=' depois de " + equation.target.text + ", não " +
                                          TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  parser.takeProducts = parser.keepProducts;
  return ReadExpression(parser, equation.expression);
}

namespace {

// The token past the ']' that closes the bracket at the next token.
const TToken& AfterBrackets(TParser& parser) {
  int depth = 0;
  for (std::size_t ahead = 0;; ++ahead) {
    const TToken& token = parser.Peek(ahead);
    if (token.kind == TTok::tkOpenBracket) ++depth;
    if (token.kind == TTok::tkCloseBracket && --depth == 0) return parser.Peek(ahead + 1);
    if (token.kind == TTok::tkEnd || token.kind == TTok::tkNewline) return token;
  }
}

// CUPL's list equations: "[X, Y].d = [A, !B];" gives each name its own of the
// right side's, "[X, Y] = A & B;" each name the whole expression; one equation
// a name, read as nodes (a list equation is not read again).
bool ReadListEquation(TParser& parser) {
  constexpr std::size_t kMaxListed = 32;
  const TToken open = parser.Peek();
  std::vector<TName> targets;
  std::string text;
  if (!ReadList(parser, targets, text)) return false;
  if (targets.size() > kMaxListed) {
    return parser.Fail(open, "lista com mais de " + std::to_string(kMaxListed) + " nomes: " + text);
  }
  std::string extension;
  if (parser.Peek().kind == TTok::tkDot && parser.Peek(1).kind == TTok::tkName) {
    for (const char c : parser.Peek(1).text) {
      extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    parser.Skip(2);
  }
  const bool registered = parser.Peek().kind == TTok::tkRegister;
  if (parser.Peek().kind != TTok::tkEquals && !registered) {
    return parser.Fail(parser.Peek(), "esperado '=' depois de " + text + ", não " +
                                          TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  const auto add = [&](const TName& target, TExpression expression) {
    TEquation equation;
    equation.target = target;
    equation.extension = extension;
    equation.registered = registered;
    equation.start = parser.StartHere();
    equation.defines = parser.parsed.defines.size();
    equation.expression = std::move(expression);
    parser.parsed.equations.push_back(std::move(equation));
  };
  const TTok after = parser.Peek().kind == TTok::tkOpenBracket ? AfterBrackets(parser).kind : TTok::tkName;
  if (after == TTok::tkNewline || after == TTok::tkEnd) {
    TNameList sources;
    const TToken from = parser.Peek();
    if (!ReadNameList(parser, sources)) return false;
    if (sources.names.size() != targets.size()) {
      return parser.Fail(from, std::to_string(targets.size()) + " nomes à esquerda e " +
                                   std::to_string(sources.names.size()) + " à direita");
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      TExpression expression;
      const TName& source = sources.names[i];
      expression.nodes.push_back({TNodeKind::nkName, parser.Text(source.text), 0, source.where, 0});
      if (sources.inverted[i]) expression.nodes.push_back({TNodeKind::nkNot, 0, 0, source.where, 0});
      add(targets[i], std::move(expression));
    }
    return true;
  }
  TExpression expression;
  parser.takeProducts = false;
  if (!ReadExpression(parser, expression)) return false;
  if (expression.nodes.size() * targets.size() > kMaxSymbols) {
    return parser.Fail(open, "descrição grande demais (mais de " + std::to_string(kMaxSymbols) +
                                 " nomes e operadores numa equação)");
  }
  for (const TName& target : targets) add(target, expression);
  return true;
}

} // namespace

bool ReadEquation(TParser& parser) {
  if (parser.Peek().kind == TTok::tkOpenBracket) return ReadListEquation(parser);
  TEquation equation;
  if (!ReadEquationInto(parser, equation)) return false;
  parser.parsed.equations.push_back(std::move(equation));
  return true;
}

} // namespace prombin::logic::detail
