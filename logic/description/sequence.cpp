// SEQUENCE (and SEQUENCED) state_field { PRESENT s statements ... }: CUPL's
// state machines for D registers. JK, SR and T registers are refused.

#include "logic/description/parser.h"

namespace prombin::logic::detail {

namespace {

bool Is(const TToken& token, const char* word) {
  return token.kind == TTok::tkName && SameWord(token.text, word);
}

bool IsStatementWord(const TToken& token) {
  return Is(token, "NEXT") || Is(token, "IF") || Is(token, "DEFAULT") || Is(token, "OUT") ||
         Is(token, "PRESENT");
}

// A state: its code as written or a $DEFINE's name (kept in shown for messages).
bool Value(TParser& parser, TName& value, std::string& shown) {
  const TToken first = parser.Peek();
  TToken token;
  if (!ReadValue(parser, token)) return false;
  value = TParser::NameOf(token);
  value.where = first.where;
  shown = token.text == first.text ? "" : std::string(first.text);
  return true;
}

// "OUT Y", "OUT !Y, Z", "OUT [A, B]": names up to the next statement.
bool Outs(TParser& parser, TNameList& outs) {
  const TToken keyword = parser.Peek();
  parser.Skip();
  const std::size_t before = outs.names.size();
  while (true) {
    const TToken token = parser.Peek();
    if (token.kind == TTok::tkComma) {
      parser.Skip();
      continue;
    }
    if ((token.kind != TTok::tkName && token.kind != TTok::tkNot &&
         token.kind != TTok::tkOpenBracket) ||
        IsStatementWord(token)) {
      break;
    }
    TNameList list;
    if (!ReadNameList(parser, list)) return false;
    for (const TName& name : list.names) parser.parsed.blockOutputs.push_back(name.text);
    outs.names.insert(outs.names.end(), list.names.begin(), list.names.end());
    outs.inverted.insert(outs.inverted.end(), list.inverted.begin(), list.inverted.end());
  }
  if (outs.names.size() == before) {
    return parser.Fail(parser.Peek(), "faltam as saídas depois de " + std::string(keyword.text));
  }
  return true;
}

// NEXT s [OUT ...], after NEXT's place.
bool Next(TParser& parser, TSeqStatementText& statement) {
  if (!Is(parser.Peek(), "NEXT")) {
    return parser.Fail(parser.Peek(), "esperado NEXT, não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  if (!Value(parser, statement.next, statement.nextShown)) return false;
  return !Is(parser.Peek(), "OUT") || Outs(parser, statement.outs);
}

bool Statement(TParser& parser, TSeqStatementText& statement) {
  const TToken first = parser.Peek();
  statement.where = first.where;
  if (Is(first, "NEXT")) {
    statement.kind = TSeqKind::skNext;
    return Next(parser, statement);
  }
  if (Is(first, "OUT")) {
    statement.kind = TSeqKind::skOut;
    return Outs(parser, statement.outs);
  }
  if (Is(first, "DEFAULT")) {
    parser.Skip();
    if (Is(parser.Peek(), "OUT")) {
      statement.kind = TSeqKind::skDefaultOut;
      return Outs(parser, statement.outs);
    }
    statement.kind = TSeqKind::skDefaultNext;
    return Next(parser, statement);
  }
  if (Is(first, "IF")) {
    parser.Skip();
    if (!ReadExpression(parser, statement.condition)) return false;
    if (Is(parser.Peek(), "OUT")) {
      statement.kind = TSeqKind::skIfOut;
      return Outs(parser, statement.outs);
    }
    statement.kind = TSeqKind::skIfNext;
    return Next(parser, statement);
  }
  return parser.Fail(first, "esperado NEXT, IF, DEFAULT, OUT ou PRESENT, não " +
                                TParser::Describe(first));
}

} // namespace

bool ReadSequence(TParser& parser) {
  const TToken keyword = parser.Peek();
  TSequenceText sequence;
  sequence.where = keyword.where;
  parser.Skip();
  if (!ReadNameList(parser, sequence.field)) return false;
  for (const TName& name : sequence.field.names) parser.parsed.blockRegisters.push_back(name.text);
  if (!Is(keyword, "SEQUENCE") && !Is(keyword, "SEQUENCED")) {
    return parser.Fail(keyword, std::string(keyword.text) +
                                    ": uma PROM alimenta registradores D; escreva a máquina com "
                                    "SEQUENCE ou SEQUENCED");
  }
  if (parser.Peek().kind != TTok::tkOpenBrace) {
    return parser.Fail(parser.Peek(), "esperado '{', não " + TParser::Describe(parser.Peek()));
  }
  parser.Skip();
  while (parser.Peek().kind != TTok::tkCloseBrace) {
    const TToken token = parser.Peek();
    if (token.text == ";") {
      parser.Skip();
      continue;
    }
    if (token.kind == TTok::tkEnd || token.kind == TTok::tkNewline) {
      return parser.Fail(keyword, std::string(keyword.text) + " sem '}' que o feche");
    }
    if (Is(token, "PRESENT")) {
      parser.Skip();
      sequence.presents.emplace_back();
      TPresentText& present = sequence.presents.back();
      if (!Value(parser, present.code, present.shown)) return false;
      continue;
    }
    if (sequence.presents.empty()) {
      return parser.Fail(token, "esperado PRESENT, não " + TParser::Describe(token));
    }
    TSeqStatementText statement;
    if (!Statement(parser, statement)) return false;
    sequence.presents.back().statements.push_back(std::move(statement));
  }
  parser.Skip();
  parser.parsed.sequences.push_back(std::move(sequence));
  return true;
}

} // namespace prombin::logic::detail
