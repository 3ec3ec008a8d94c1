// The statement loop: each statement read by the function its first token
// names, a faulty one dropped and reading going on with the next.

#include "logic/description/parse.h"

#include "logic/description/parser.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace prombin::logic::detail {

namespace {

// Turns a text into a TParsed and an ordered, capped list of faults, and defines the TParser
// members the statement readers share. ParseText settles the dialect first, since the lexer, the
// token stream and the messages depend on it; tokens then pass from TLexer through TTokenStream to
// TParser, and the readers add to the one TParsed behind it. A reader that fails writes its fault
// through TParser::Fail into the TFault the loop also holds, so the loop must add it before the
// next statement can overwrite it. ReparseEquation and ParseExpression build the same chain for a
// single equation or expression, without the loop.
struct TStatementKind {
  TTok first;          // the statement's first token
  const char* keyword; // and, for a name, this word (upper case, any case in the text)
  bool (*read)(TParser&);
  bool declares;       // a fault leaves names undeclared (their uses are no faults again)
};

// A statement that starts with none of these is an equation.
constexpr TStatementKind kStatementKinds[] = {
    {TTok::tkName, "CHIP", &ReadChip, true},
    {TTok::tkName, "ADDRESS", &ReadAddress, true},
    {TTok::tkName, "DATA", &ReadData, true},
    {TTok::tkName, "FIELD", &ReadField, true},
    {TTok::tkDirective, nullptr, &ReadDirective, false},
    {TTok::tkName, "PIN", &ReadPin, true},
    {TTok::tkName, "NODE", &ReadNode, false},
    {TTok::tkName, "PINNODE", &ReadNode, false},
    {TTok::tkName, "MIN", &ReadMin, false},
    {TTok::tkName, "PROPERTY", &ReadProperty, false},
    {TTok::tkName, "CONDITION", &ReadUnread, false},
    {TTok::tkName, "APPEND", &ReadUnread, false},
    {TTok::tkName, "FUNCTION", &ReadUnread, false},
    {TTok::tkName, "TITLE", &ReadPalasmHeader, false},
    {TTok::tkName, "PATTERN", &ReadPalasmHeader, false},
    {TTok::tkName, "AUTHOR", &ReadPalasmHeader, false},
    {TTok::tkName, "EQUATIONS", &ReadPalasmHeader, false},
    {TTok::tkName, "SIMULATION", &ReadSimulation, false},
    {TTok::tkName, "NAME", &ReadHeader, false},
    {TTok::tkName, "PARTNO", &ReadHeader, false},
    {TTok::tkName, "DATE", &ReadHeader, false},
    {TTok::tkName, "REVISION", &ReadHeader, false},
    {TTok::tkName, "REV", &ReadHeader, false},
    {TTok::tkName, "DESIGNER", &ReadHeader, false},
    {TTok::tkName, "COMPANY", &ReadHeader, false},
    {TTok::tkName, "ASSEMBLY", &ReadHeader, false},
    {TTok::tkName, "ASSY", &ReadHeader, false},
    {TTok::tkName, "LOCATION", &ReadHeader, false},
    {TTok::tkName, "LOC", &ReadHeader, false},
    {TTok::tkName, "DEVICE", &ReadHeader, false},
    {TTok::tkName, "FORMAT", &ReadHeader, false},
    {TTok::tkName, "TABLE", &ReadTable, false},
    {TTok::tkName, "SEQUENCE", &ReadSequence, false},
    {TTok::tkName, "SEQUENCED", &ReadSequence, false},
    {TTok::tkName, "SEQUENCEJK", &ReadSequence, false},
    {TTok::tkName, "SEQUENCERS", &ReadSequence, false},
    {TTok::tkName, "SEQUENCET", &ReadSequence, false},
    {TTok::tkName, "MICROCODE", &ReadMicrocode, false},
};

// The first entry that fits wins, and nothing is consumed. Null means an equation, which is also
// the result for "DATA = ...", because IsKeyword refuses a word followed by '='.
const TStatementKind* KindOf(TParser& parser) {
  for (const TStatementKind& kind : kStatementKinds) {
    if (parser.Peek().kind != kind.first) continue;
    if (kind.keyword == nullptr || parser.IsKeyword(kind.keyword)) return &kind;
  }
  return nullptr;
}

// What a statement may have added: taken back when the lexer marked it.
struct TParsedMark {
  bool chip, address, data, device;
  std::size_t fields, equations, pins, defines, tables, sequences;
};

// Must be taken before the statement is read. A new statement kind that fills another member of
// TParsed needs that member here and in Restore if a marked statement is to leave nothing in it.
TParsedMark MarkOf(const TParsed& parsed) {
  return {parsed.chip.has_value(), parsed.address.has_value(), parsed.data.has_value(),
          parsed.device.has_value(), parsed.fields.size(), parsed.equations.size(),
          parsed.pins.size(), parsed.defines.size(), parsed.tables.size(),
          parsed.sequences.size()};
}

// The texts are not taken back: the parser's interned_ map holds indexes into them, and cutting
// the list would leave those indexes pointing past its end.
void Restore(TParsed& parsed, const TParsedMark& mark) {
  // Reset only when the statement itself set it; a CHIP from an earlier statement stays.
  if (!mark.chip) parsed.chip.reset();
  if (!mark.address) parsed.address.reset();
  if (!mark.data) parsed.data.reset();
  if (!mark.device) parsed.device.reset();
  // The min lets resize only shorten a list, never pad it with empty entries.
  parsed.fields.resize(std::min(parsed.fields.size(), mark.fields));
  parsed.equations.resize(std::min(parsed.equations.size(), mark.equations));
  parsed.pins.resize(std::min(parsed.pins.size(), mark.pins));
  parsed.defines.resize(std::min(parsed.defines.size(), mark.defines));
  parsed.tables.resize(std::min(parsed.tables.size(), mark.tables));
  parsed.sequences.resize(std::min(parsed.sequences.size(), mark.sequences));
}

// Past the rest of a statement, a block's through its '}' (the ';' in it end
// its rows, not the block); true when the lexer marked a token of it.
bool SkipStatement(TParser& parser) {
  bool marked = false;
  // The newline that ends the statement is left for the loop to skip. A newline with a brace still
  // open is passed over, so a fault in a TABLE's second row drops the whole block instead of
  // reading its remaining rows as equations.
  while (parser.Peek().kind != TTok::tkEnd &&
         (parser.Peek().kind != TTok::tkNewline || parser.BracesBefore() > 0)) {
    // Only tokens still ahead are looked at, so a reader has to stop at a tkBad without skipping
    // it for the mark to be seen here.
    marked = marked || parser.Peek().kind == TTok::tkBad;
    parser.Skip();
  }
  return marked;
}

// One statement through its line's end.
bool ReadStatement(TParser& parser, const TStatementKind* kind) {
  if (!(kind != nullptr ? kind->read(parser) : ReadEquation(parser))) return false;
  const TToken next = parser.Peek();
  if (next.kind != TTok::tkNewline && next.kind != TTok::tkEnd) {
    return parser.Fail(next, std::string(parser.parsed.dialect == TDialect::dlCupl
                                             ? "esperado ';', não "
                                             : "esperado o fim da linha, não ") +
                                 TParser::Describe(next));
  }
  return true;
}

// Each statement; a faulty one adds its fault and is dropped, and reading
// goes on with the next (one the lexer marked is dropped without another).
void ReadStatements(TParser& parser, TFault& fault, TFaults& faults) {
  TParsed& parsed = parser.parsed;
  if (parsed.dialect == TDialect::dlGalasm && !ReadGalasmLayout(parser)) {
    // A marked line already has its fault from the lexer; adding this one too would report the
    // same place twice.
    if (!SkipStatement(parser)) faults.Add(fault);
    parsed.declarationFaulty = true;
  }
  while (parser.Peek().kind != TTok::tkEnd) {
    if (parser.Peek().kind == TTok::tkNewline) {
      parser.Skip();
      continue;
    }
    // Looked up before reading, because the reader consumes the keyword, and kept because a
    // failure still needs its declares flag.
    const TStatementKind* kind = KindOf(parser);
    const TParsedMark mark = MarkOf(parsed);
    if (ReadStatement(parser, kind)) continue;
    if (SkipStatement(parser)) {
      Restore(parsed, mark);
    } else {
      faults.Add(fault);
      // Here the lexer found no fault, so only equations, tables and sequences go back to their
      // old lengths; names the statement managed to declare stay, unlike after Restore.
      parsed.equations.resize(mark.equations);
      parsed.tables.resize(mark.tables);
      parsed.sequences.resize(mark.sequences);
    }
    if (kind != nullptr && kind->declares) parsed.declarationFaulty = true;
  }
}

} // namespace

bool TParser::Fail(const TToken& token, std::string message) {
  fault_ = {token.where.line, token.where.column, std::move(message)};
  return false;
}

std::string TParser::Describe(const TToken& token) {
  switch (token.kind) {
  case TTok::tkNewline:
    return token.text == ";" ? "';'" : "o fim da linha";
  case TTok::tkEnd:
    return "o fim do texto";
  default:
    return "'" + std::string(token.text) + "'";
  }
}

TLexerStart TParser::StartHere() {
  const TToken& token = Peek();
  // The offset is a pointer difference, so the next token's text has to be a view into text_, not
  // one made by Keep. The open depth goes along so that a second stream joins line ends inside
  // parentheses as the first did.
  return {static_cast<std::size_t>(token.text.data() - text_.data()), token.where,
          tokens_.DepthBefore()};
}

// The reader must have set expression first; it is null by default. The size is tested before
// adding, so an expression holds at most kMaxSymbols nodes.
bool TParser::Push(const TNode& node, const TToken& token) {
  if (expression->nodes.size() >= kMaxSymbols) {
    return Fail(token, "descrição grande demais (mais de " + std::to_string(kMaxSymbols) +
                           " nomes e operadores numa equação)");
  }
  expression->nodes.push_back(node);
  return true;
}

// The callback holds this parser's address, so the parser must live as long as the stream may ask
// for names. Without every, only a value that starts with '[' is expanded; an empty view leaves
// any other name as it is, for readers to look up with DefineOf.
void TParser::ExpandDefines(TTokenStream& tokens, bool every) {
  tokens.SetExpansion(parsed.dialect, [this, every](std::string_view name) {
    const TDefine* define = DefineOf(name);
    if (define == nullptr || (!every && define->value.kind != TTok::tkOpenBracket)) {
      return std::string_view();
    }
    return define->value.text;
  });
}

// A deque does not move its elements when it grows at the end, so views given out earlier stay
// valid; in a vector, short strings would move with their characters.
std::string_view TParser::Keep(std::string text) { return kept_.emplace_back(std::move(text)); }

const TDefine* TParser::DefineOf(std::string_view name) const {
  // With 5 defines and definesInForce 3, the search starts at defines[2] and goes down to
  // defines[0]. The latest definition of a name therefore wins, and an $UNDEF hides the earlier
  // ones.
  const std::size_t inForce = std::min(definesInForce, parsed.defines.size());
  for (auto define = parsed.defines.rend() - static_cast<std::ptrdiff_t>(inForce);
       define != parsed.defines.rend(); ++define) {
    // $UNDEF leaves a define without a value.
    if (define->name.text == name) return define->value.kind == TTok::tkEnd ? nullptr : &*define;
  }
  return nullptr;
}

bool TParser::IsKeyword(const char* word) {
  return Peek().kind == TTok::tkName && SameWord(Peek().text, word) &&
         Peek(1).kind != TTok::tkEquals;
}

bool TParser::NameLength(const TToken& token) {
  if (token.text.size() <= kMaxNameLength) return true;
  return Fail(token, "nome longo demais (mais de " + std::to_string(kMaxNameLength) +
                         " caracteres)");
}

std::uint32_t TParser::Text(std::string_view text) {
  // The map's key is the caller's view, which must outlive the parser. With no texts yet, "A0"
  // gets 0, "B" gets 1, and "A0" again gives 0 with nothing added. The map belongs to one parser,
  // so a later parser on the same TParsed may store a text again under a new index.
  const auto [at, added] = interned_.try_emplace(text, static_cast<std::uint32_t>(parsed.texts.size()));
  if (added) parsed.texts.emplace_back(text);
  return at->second;
}

void TFaults::Add(TFault fault) {
  // Whole-text faults (line 0) after those of a place.
  const auto key = [](const TFault& f) {
    return std::pair(f.line == 0 ? std::numeric_limits<std::size_t>::max() : f.line, f.column);
  };
  // upper_bound puts a fault after those of the same place, so they keep their order of arrival
  // and the duplicate check need only walk back from here.
  const auto at = std::upper_bound(kept_.begin(), kept_.end(), fault,
                                   [&](const TFault& a, const TFault& b) { return key(a) < key(b); });
  // The same fault again (an equation substituted in several): once.
  for (auto same = at; same != kept_.begin() && key(*(same - 1)) == key(fault); --same) {
    if ((same - 1)->message == fault.message) return;
  }
  // Counted even when it is not kept, so Count can exceed the number of faults Take returns.
  ++count_;
  if (at == kept_.end() && kept_.size() >= kMaxFaults) return;
  kept_.insert(at, std::move(fault));
  // A fault that sorts before the last one of a full list pushes that last one out.
  if (kept_.size() > kMaxFaults) kept_.pop_back();
}

bool ParseText(std::string_view text, TParsed& parsed, TFaults& faults) {
  // The list may already hold faults from elsewhere; only an increase makes this text faulty.
  const std::size_t before = faults.Count();
  parsed.dialect = DialectOf(text);
  TLexer lexer(text, {.chipLines = true, .dialect = parsed.dialect, .notes = &parsed.notes}, &faults);
  TTokenStream tokens(lexer, 0, parsed.dialect != TDialect::dlCupl);
  TFault fault;
  TParser parser(text, tokens, parsed, fault);
  parser.ExpandDefines(tokens);
  parser.keepProducts = true;
  ReadStatements(parser, fault, faults);
  return faults.Count() == before;
}

bool ReparseEquation(std::string_view text, const TEquation& read, TParsed& parsed,
                     TExpression& expression) {
  // No fault list and no notes are passed, so a second reading reports nothing twice. The offset
  // in read.start holds only for the same text as before.
  TLexer lexer(text, {.chipLines = true, .dialect = parsed.dialect}, nullptr, read.start);
  TTokenStream tokens(lexer, read.start.depth, parsed.dialect != TDialect::dlCupl);
  TFault fault;
  TParser parser(text, tokens, parsed, fault);
  parser.definesInForce = read.defines;
  parser.ExpandDefines(tokens);
  // Read into a local equation, so expression is unchanged on failure. keepProducts stays false in
  // this parser, which is what makes the result nodes alone.
  TEquation equation;
  if (!ReadEquationInto(parser, equation)) return false;
  expression = std::move(equation.expression);
  return true;
}

bool ParseExpression(std::string_view text, TParsed& parsed, TExpression& expression,
                     TFault& fault) {
  // The lexer's faults first, wherever the expression's own would be.
  TLexer check(text, {}, nullptr);
  TToken token;
  do {
    if (!check.Next(token, fault)) return false;
  } while (token.kind != TTok::tkEnd);
  // The check has used up its lexer, so a second one starts over with the same options; as that
  // pass found no fault, this one meets none.
  TLexer lexer(text, {}, nullptr);
  TTokenStream tokens(lexer);
  TParser parser(text, tokens, parsed, fault);
  parser.dottedNames = true;
  while (parser.Peek().kind == TTok::tkNewline) parser.Skip();
  if (!ReadExpression(parser, expression)) return false;
  while (parser.Peek().kind == TTok::tkNewline) parser.Skip();
  if (parser.Peek().kind != TTok::tkEnd) {
    return parser.Fail(parser.Peek(), "esperado o fim, não " + TParser::Describe(parser.Peek()));
  }
  return true;
}

} // namespace prombin::logic::detail
